#pragma once
// How a live item's icon is drawn: a progress ring around a small symbol, a pulsing disc behind
// the symbol, or the symbol alone. Pure.
namespace LiveIconModel {

enum class Form { ring, pulse, plain };

struct Icon {
    Form form = Form::plain;
    double symbolSize = 12; // points, bold
    double ringSize = 0;    // ring frame, when a ring shows
    double ringWidth = 0;
    double discSize = 0; // the pulsing disc, when it pulses
};

Icon icon(bool hasProgress, bool pulse);

// Opacity of the pulsing disc at a time in seconds: 0.25 x (sin(4 s) + 1) / 2.
double pulseOpacity(double seconds);

constexpr double pulseInterval = 0.05; // at most 20 redraws a second

} // namespace LiveIconModel
