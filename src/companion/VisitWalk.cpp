/*
 * Computes a visit's pose from time and width alone, and places the strip on the screen. Each call
 * stands by itself, so frames may be skipped or repeated without drift.
 */
#include "companion/VisitWalk.h"

#include <algorithm>
#include <cmath>

namespace VisitWalk {

namespace {
constexpr double walkIn = 2.5;  // seconds to reach the centre
constexpr double walkOut = 5.0; // when the walk out begins
constexpr double bubbleFrom = 2.3, bubbleTo = 5.2;
} // namespace

Pose at(double t, double width) {
    const double c = width / 2;
    Pose p;
    if (t < walkIn) {
        const double k = std::clamp(t / walkIn, 0.0, 1.0);
        // At 1.25 s in a strip 1000 wide, k is 0.5 and ease 0.875, so x is already 432.5 of 500.
        const double ease = 1 - std::pow(1 - k, 3); // fast first
        p.x = (c + 40) * ease - 40;
    } else if (t <= walkOut) {
        p.x = c;
    } else {
        const double q = std::min((t - walkOut) / walkIn, 1.0);
        // Ends 60 past the right edge, at 7.5 s.
        p.x = c + (c + 60) * q * q * q; // slow first
    }
    if (t >= walkIn && t <= walkOut) {
        p.tilt = 14 * std::sin(14 * t);
        p.pulse = 0.4 * std::abs(std::sin(7 * t));
    } else {
        p.tilt = 6 * std::sin(9 * t);
        p.hop = 5 * std::abs(std::sin(9 * t));
    }
    p.y = figureY - p.hop;
    // Fades over 0.2 s at both ends: at 2.4 s the opacity is 0.5.
    if (t > bubbleFrom && t < bubbleTo) p.bubble = std::min({1.0, 5 * (t - bubbleFrom), 5 * (bubbleTo - t)});
    return p;
}

geo::Rect strip(const geo::Rect& frame, const geo::Rect& visibleFrame, std::optional<double> islandBottom) {
    double top = visibleFrame.y + visibleFrame.height;
    // The island's edge counts only when it is lower than the visible top (y points up) and leaves
    // room for the whole strip above the screen's bottom.
    if (islandBottom && *islandBottom<top&& * islandBottom> frame.y + stripHeight) top = *islandBottom;
    return {frame.x, top - stripHeight, frame.width, stripHeight};
}

} // namespace VisitWalk
