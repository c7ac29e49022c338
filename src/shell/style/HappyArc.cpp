/*
 * Builds the arch from a single quadratic curve.
 */
#include "shell/style/HappyArc.h"

QPainterPath HappyArc::path(const QRectF& rect) {
    QPainterPath p;
    p.moveTo(rect.left(), rect.bottom());
    // The curve reaches halfway to its control point: with top 0 and height 10 that point is y =
    // -6, so the peak is (10 - 6) / 2 = 2.
    p.quadTo(QPointF(rect.center().x(), rect.top() - 0.6 * rect.height()),
             QPointF(rect.right(), rect.bottom()));
    return p;
}
