#pragma once
// The shape of a happy, closed eye: an open arch bulging upwards from the bottom corners of its
// rectangle, highest 0.2 of the height below the top. Only its stroke shows. Shared by the
// island's eyes and the buddies' faces.
#include <QPainterPath>
#include <QRectF>

struct HappyArc {
    static QPainterPath path(const QRectF& rect);
};
