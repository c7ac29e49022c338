#pragma once
// A damped spring from 0 to 1 (unit mass, starting at rest), described the way designers give
// springs: the response (the period of the undamped oscillation) and the damping fraction
// (1 is critical damping, below 1 overshoots).
//   stiffness = (2π / response)²,  damping = 4π · dampingFraction / response
struct Spring {
    double response = 0.42;
    double dampingFraction = 0.84;
    double blendDuration = 0;

    // Position at `seconds` after the start: 0 at the start, 1 at rest.
    double value(double seconds) const;
    // Time after which the position stays within `tolerance` of 1.
    double settleDuration(double tolerance = 0.001) const;
};
