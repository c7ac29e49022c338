/*
 * Builds the closed rounded outline and cuts it to the part still to be drawn; visible() trims
 * whatever path() returns, so the outline's start and direction decide where the line begins and
 * which way it shrinks.
 */
#include "companion/EdgePath.h"

#include "island/PathTrim.h"

#include <algorithm>

namespace EdgePath {

QPainterPath path(const QRectF& r) {
    const QRectF f = r.adjusted(inset, inset, -inset, -inset);
    const double d = 2 * radius;
    QPainterPath p;
    p.moveTo(f.center().x(), f.top());
    p.lineTo(f.right() - radius, f.top());
    // Qt counts angles counter-clockwise on screen: a clockwise turn is a negative sweep.
    p.arcTo(QRectF(f.right() - d, f.top(), d, d), 90, -90);
    p.lineTo(f.right(), f.bottom() - radius);
    p.arcTo(QRectF(f.right() - d, f.bottom() - d, d, d), 0, -90);
    p.lineTo(f.left() + radius, f.bottom());
    p.arcTo(QRectF(f.left(), f.bottom() - d, d, d), -90, -90);
    p.lineTo(f.left(), f.top() + radius);
    p.arcTo(QRectF(f.left(), f.top(), d, d), 180, -90);
    // Draws the left half of the top edge, back to the start point.
    p.closeSubpath();
    return p;
}

QPainterPath visible(const QRectF& r, double fraction) {
    // A fraction of 0 still gives 0.0005 of the outline, and 1.2 is cut to 1.
    return PathTrim::trimmed(path(r), 0, std::clamp(std::max(fraction, minimumFraction), 0.0, 1.0));
}

} // namespace EdgePath
