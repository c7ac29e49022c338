/*
 * Turns sound levels and a time in seconds into the sizes, angles and offsets that the music items
 * paint with.
 */
#include "music/MusicLook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MusicLook {

double bass(const std::vector<double>& levels) {
    if (levels.empty()) return 0;
    if (levels.size() == 1) return levels[0] / 2;
    return (levels[0] + levels[1]) / 2;
}

double tilt(double t) {
    return 9 * std::sin(2.2 * std::numbers::pi * t);
}

Note vibeNote(double t, double size) {
    // fmod keeps the sign: t = -0.4 gives -0.25, moved to 0.75. A tiny negative can round up to 1,
    // which becomes 0.
    double p = std::fmod(t, 1.6) / 1.6;
    if (p < 0) p += 1;
    if (p >= 1) p = 0;
    return Note{p, 0.45 * size + 3 * p, 0.25 * size + 0.35 * size * p, 1 - p};
}

double barHeight(double level, bool playing, double height) {
    return std::max(height * (playing ? level : 0.15), barWidth);
}

double barsWidth(int count) {
    return count <= 0 ? 0 : count * barWidth + (count - 1) * barGap;
}

} // namespace MusicLook
