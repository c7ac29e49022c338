/*
 * Evaluates the spring's motion in closed form and searches that curve for its settling time.
 */
#include "shell/style/Spring.h"

#include <cmath>
#include <limits>
#include <numbers>

double Spring::value(double t) const {
    // Written as a negation so that NaN also returns 0.
    if (!(t > 0)) return 0;
    if (!(response > 0)) return 1; // infinitely stiff: already there
    const double w0 = 2 * std::numbers::pi / response;
    const double z = dampingFraction;
    if (z < 1) {
        const double wd = w0 * std::sqrt(1 - z * z);
        return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + (z * w0 / wd) * std::sin(wd * t));
    }
    // Critical damping needs its own formula: wd above and r1 - r2 below would both be 0 and end
    // up as divisors.
    if (z == 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    const double root = std::sqrt(z * z - 1);
    const double r1 = -w0 * (z - root);
    const double r2 = -w0 * (z + root);
    return 1 + (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r1 - r2);
}

double Spring::settleDuration(double tolerance) const {
    if (!(response > 0)) return 0;
    // Without damping the oscillation never dies down, and a zero tolerance is never reached.
    if (!(dampingFraction > 0) || !(tolerance > 0)) return std::numeric_limits<double>::infinity();
    const auto off = [&](double t) { return std::abs(1 - value(t)) > tolerance; };
    const double w0 = 2 * std::numbers::pi / response;
    const double z = dampingFraction;
    // Past this time the deviation can no longer exceed the tolerance.
    double upper = 0;
    if (z < 1) {
        // Solves the decaying envelope for the tolerance. Response 0.42, damping 0.84 and
        // tolerance 0.001 give about 0.598 s.
        upper = std::log(1 / (tolerance * std::sqrt(1 - z * z))) / (z * w0);
    } else {
        upper = response;
        // Without overshoot the deviation only shrinks, so doubling finds a bound.
        while (off(upper))
            upper *= 2;
    }
    if (!(upper > 0)) return 0;
    // Walk back from the bound to the last sample still outside the band, then narrow in.
    const double step = response / 4000;
    double t = upper;
    while (t > 0 && !off(t))
        t -= step;
    if (t <= 0) return 0;
    double lo = t;
    double hi = std::min(t + step, upper);
    // Bisection keeps lo outside the band and hi at its settled side, hence hi is returned.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (off(mid) ? lo : hi) = mid;
    }
    return hi;
}
