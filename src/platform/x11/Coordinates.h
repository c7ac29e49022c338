#pragma once
// The one place where Qt/X11 coordinates (origin at the top left of the virtual desktop, y down,
// logical pixels) meet the logic's (origin at the bottom left of the primary screen, y up,
// points) and the window list's (origin at the top left of the primary screen, y down).
#include "platform/Geo.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace platform::coords {

// `primary` is the primary screen's geometry in Qt coordinates.
inline geo::Rect toGlobal(const QRectF& r, const QRect& primary) {
    const double bottom = primary.y() + primary.height();
    return {r.x() - primary.x(), bottom - (r.y() + r.height()), r.width(), r.height()};
}

inline QRectF toQt(const geo::Rect& r, const QRect& primary) {
    const double bottom = primary.y() + primary.height();
    return {r.x + primary.x(), bottom - (r.y + r.height), r.width, r.height};
}

inline geo::Point toGlobal(const QPointF& p, const QRect& primary) {
    const double bottom = primary.y() + primary.height();
    return {p.x() - primary.x(), bottom - p.y()};
}

inline geo::Rect toTopDown(const QRectF& r, const QRect& primary) {
    return {r.x() - primary.x(), r.y() - primary.y(), r.width(), r.height()};
}

// X11's device pixels (origin at the top left of the root window) and the window list's points;
// `scale` is the device pixels per point.
inline geo::Rect fromPixels(const QRect& px, const QRect& primary, double scale) {
    return toTopDown(QRectF(px.x() / scale, px.y() / scale, px.width() / scale, px.height() / scale),
                     primary);
}

inline QRect toPixels(const geo::Rect& r, const QRect& primary, double scale) {
    auto px = [scale](double v) { return int(v * scale + (v >= 0 ? 0.5 : -0.5)); };
    return {px(r.x + primary.x()), px(r.y + primary.y()), px(r.width), px(r.height)};
}

} // namespace platform::coords
