#pragma once
// Where a visiting buddy is at t seconds into its visit, in a strip of a given width: the walk in
// from the left, the wiggle at the centre with the speech bubble, and the walk out to the right.
// Pure: no clock, any thread. Positions are in the strip's own coordinates (origin at the top
// left, y down, points).
#include "platform/Geo.h"

#include <optional>

namespace VisitWalk {

inline constexpr double length = 7.5;     // seconds a visit is on screen
inline constexpr double stripHeight = 96; // points, under the desktop's top bar
inline constexpr double figureSize = 30;  // the face's size
inline constexpr double figureHeight = 40;
inline constexpr double figureY = 64; // the figure's centre line, before the hop
inline constexpr double bubbleY = 22; // the bubble's centre line

struct Pose {
    double x = 0;     // the figure's centre
    double y = 0;     // the figure's centre: figureY less the hop
    double tilt = 0;  // degrees, about the figure's bottom centre
    double hop = 0;   // points up
    double pulse = 0; // the face's bass
    // The bubble's opacity while it shows; none outside (2.3, 5.2) seconds.
    std::optional<double> bubble;
    bool operator==(const Pose&) const = default;
};

Pose at(double t, double width);

// The strip of the main screen in the logic's points (y up): the screen's full width, its top
// edge on the top of the visible frame, so it sits just under the desktop's top bar. Where no top
// bar is as tall as the island's compact band on that screen (most desktops here have no notch),
// the top is the band's lower edge instead, so the island never covers the speech bubble.
geo::Rect strip(const geo::Rect& frame, const geo::Rect& visibleFrame,
                std::optional<double> islandBottom = {});

} // namespace VisitWalk
