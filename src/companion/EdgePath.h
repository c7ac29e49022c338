#pragma once
// The outline the focus glow runs along: from the top centre clockwise around the rectangle,
// 1.5 inside its edge so a 3-point line lies flush with it, corners of radius 12. Coordinates
// are y-down (the window's own).
#include <QPainterPath>
#include <QRectF>

namespace EdgePath {

inline constexpr double inset = 1.5;
inline constexpr double radius = 12;
inline constexpr double lineWidth = 3;
// The shortest line drawn, so a dot stays at the top centre until the timer stops.
inline constexpr double minimumFraction = 0.0005;

QPainterPath path(const QRectF& r);
// The first `fraction` of the outline, clockwise from the top centre.
QPainterPath visible(const QRectF& r, double fraction);

} // namespace EdgePath
