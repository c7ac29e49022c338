/*
 * Paints a progress ring as two strokes on one circle: the track in a weakened tint, then the arc
 * in the full tint. A setter stores, signals and asks for a repaint only when its value differs.
 * Painting hands the state to a static function that depends on its arguments alone, so it works
 * with any painter and frame.
 */
#include "island/Ring.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

Ring::Ring(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void Ring::setProgress(double p) {
    if (p == progress_) return;
    progress_ = p;
    emit progressChanged();
    update();
}

void Ring::setTint(const QColor& c) {
    if (c == tint_) return;
    tint_ = c;
    emit tintChanged();
    update();
}

void Ring::setLineWidth(double w) {
    if (w == lineWidth_) return;
    lineWidth_ = w;
    emit lineWidthChanged();
    update();
}

double Ring::arcFraction(double progress) {
    // std::clamp would let NaN through, so non-finite values are sorted out first: plus infinity
    // gives a full circle, NaN and minus infinity the smallest arc.
    if (!std::isfinite(progress)) return progress > 0 ? 1.0 : 0.001;
    return std::clamp(progress, 0.001, 1.0);
}

void Ring::paint(QPainter* painter) {
    draw(*painter, boundingRect(), progress_, tint_, lineWidth_);
}

void Ring::draw(QPainter& painter, const QRectF& frame, double progress, const QColor& tint,
                double lineWidth) {
    const double side = std::min(frame.width(), frame.height());
    if (side <= 0 || lineWidth <= 0) return;
    // The stroke is centred on the circle, so the circle sits half a line inside the frame.
    const double d = std::max(side - lineWidth, 0.0);
    // A side of 20 with a line of 2.5 gives a circle of 17.5, whose stroke reaches 1.25 further
    // out, just to the frame's edge.
    const QRectF circle(frame.center().x() - d / 2, frame.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    QColor track = tint;
    // Scales the tint's own alpha, so a half-transparent tint gets a track of 0.11.
    track.setAlphaF(float(tint.alphaF() * trackOpacity));
    QPen pen(track, lineWidth, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawEllipse(circle);

    // From the top, clockwise (Qt's angles run counter-clockwise, in 1/16 degree).
    const double fraction = arcFraction(progress);
    pen.setColor(tint);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A closed ellipse has no ends, so no round caps overlap at the top.
    if (fraction >= 1.0) {
        painter.drawEllipse(circle);
    } else {
        QPainterPath arc;
        arc.arcMoveTo(circle, 90);
        // The negative sweep runs clockwise: a quarter sweeps -90 degrees and ends at three
        // o'clock.
        arc.arcTo(circle, 90, -360.0 * fraction);
        painter.drawPath(arc);
    }
    painter.restore();
}
