#include "island/HaloModel.h"

#include <algorithm>
#include <cmath>

namespace HaloModel {

Frame frame(bool awake, double level, double speed, double seconds) {
    Frame f;
    const double l = awake && std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    double turns = seconds * speed;
    turns = std::isfinite(turns) ? turns - std::floor(turns) : 0.0;
    f.angle = std::fmod(turns * 360.0, 360.0);
    f.level = l;
    f.visible = l > 0;
    f.glowWidth = 5 + 7 * l;
    f.glowBlur = 9 + 7 * l;
    f.glowOpacity = 0.75 * l;
    f.rimWidth = 1 + 1.2 * l;
    f.rimOpacity = l;
    return f;
}

Conical conical(double angle, int colorCount) {
    Conical c;
    // Qt measures counter-clockwise from 3 o'clock; mirroring both the start and the stop
    // order turns it into a clockwise gradient that starts at `angle`.
    double a = std::fmod(-angle, 360.0);
    if (a < 0) a += 360.0;
    c.qtAngle = a;
    if (colorCount <= 0) return c;
    c.stops.reserve(static_cast<std::size_t>(colorCount));
    for (int i = 0; i < colorCount; ++i)
        c.stops.push_back(colorCount == 1 ? 0.0 : 1.0 - static_cast<double>(i) / (colorCount - 1));
    return c;
}

Trim ignitionTrim(double progress) {
    const double i = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    return {0.5 - i / 2, 0.5 + i / 2};
}

} // namespace HaloModel
