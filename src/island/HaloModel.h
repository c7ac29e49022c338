#pragma once
// Per-frame parameters of the halo around the island and of the start-up sweep. Pure: the
// painted items only stroke and blur what these give.
#include <vector>

namespace HaloModel {

struct Frame {
    bool visible = false; // false draws nothing at all
    double level = 0;     // 0 to 1
    double angle = 0;     // degrees the gradient has turned, clockwise on screen, [0, 360)
    double glowWidth = 0;
    double glowBlur = 0; // blur radius of the glow layer
    double glowOpacity = 0;
    double rimWidth = 0;
    double rimOpacity = 0;
};

// `level` is the hub's halo level for the frame (ignored while asleep), `speed` its turns per
// second and `seconds` the frame time since the reference date.
Frame frame(bool awake, double level, double speed, double seconds);

// An angular gradient that starts at `angle` and runs clockwise on a y-down screen, as a
// QConicalGradient (which runs counter-clockwise): its start angle and, for each colour of the
// list in order, the stop position.
struct Conical {
    double qtAngle = 0;
    std::vector<double> stops;
};
Conical conical(double angle, int colorCount);

// The part of the outline the sweep shows at progress i: it grows from the middle of the
// outline's path outwards in both directions.
struct Trim {
    double from = 0.5;
    double to = 0.5;
};
Trim ignitionTrim(double progress);

constexpr double haloInterval = 0.025; // at most 40 frames a second
constexpr double sweepWidth = 8;
constexpr double sweepBlur = 10;
constexpr double sweepCoreWidth = 1.6;

} // namespace HaloModel
