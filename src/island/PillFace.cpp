/*
 * Paints a pill-shaped button face in two layers, a filled body and a thin lit edge, and supplies
 * the timing of its press animation. The setters change look_, notify and ask for a repaint, and
 * paint() passes look_ to draw(). pressEasing() and pressDuration() both derive from the settling
 * time of pressSpring and belong together: with another duration the spring would run too fast or
 * too slow.
 */
#include "island/PillFace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// Adds the same amount to red, green and blue and leaves alpha alone. A channel at 0.95 raised by
// 0.1 stops at 1, and a negative amount darkens down to 0.
QColor brightened(QColor c, double by) {
    if (by == 0) return c;
    auto up = [by](float v) { return float(std::clamp(double(v) + by, 0.0, 1.0)); };
    return QColor::fromRgbF(up(c.redF()), up(c.greenF()), up(c.blueF()), c.alphaF());
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath p;
    // The radius is at most half the shorter side, so a 40 by 20 frame asked for 100 gets 10 and
    // becomes a capsule. A negative radius becomes 0. The rectangle must not have a negative size,
    // as std::clamp needs its bounds in order; draw() checks this before both uses.
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    p.addRoundedRect(r, rr, rr);
    return p;
}

double pressSettle() {
    static const double seconds = PillFace::pressSpring.settleDuration();
    return seconds;
}

// Turns the animation's fraction into seconds on the spring: if it settled in 0.4 s, a fraction of
// 0.5 would read it at 0.2 s. The ends are pinned to exactly 0 and 1, so the animation lands on
// its target whatever remains of the spring's motion.
qreal pressProgress(qreal progress) {
    if (progress <= 0) return 0;
    if (progress >= 1) return 1;
    return PillFace::pressSpring.value(progress * pressSettle());
}

} // namespace

QEasingCurve PillFace::pressEasing() {
    QEasingCurve curve;
    // QEasingCurve takes a plain function pointer here, so pressProgress() can capture nothing and
    // gets the settling time from pressSettle().
    curve.setCustomType(pressProgress);
    return curve;
}

int PillFace::pressDuration() {
    return static_cast<int>(std::lround(pressSettle() * 1000));
}

PillFace::PillFace(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void PillFace::setPrimary(bool on) {
    if (on == look_.primary) return;
    look_.primary = on;
    emit changed();
    update();
}

void PillFace::setFill(const QColor& c) {
    if (c == look_.fill) return;
    look_.fill = c;
    emit changed();
    update();
}

void PillFace::setRadius(double r) {
    if (r == look_.radius) return;
    look_.radius = r;
    emit changed();
    update();
}

void PillFace::setBrighten(double b) {
    if (b == look_.brighten) return;
    look_.brighten = b;
    emit changed();
    update();
}

void PillFace::paint(QPainter* painter) {
    draw(*painter, boundingRect(), look_);
}

void PillFace::draw(QPainter& painter, const QRectF& frame, const Look& look) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    // Paired with restore() at the end, so the caller's pen, brush and hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double b = look.brighten;

    QLinearGradient glass(frame.topLeft(), frame.bottomLeft());
    if (look.primary) {
        painter.setBrush(brightened(look.fill, b));
    } else {
        glass.setColorAt(0, brightened(white(0.13), b));
        glass.setColorAt(1, brightened(white(0.05), b));
        painter.setBrush(glass);
    }
    painter.drawPath(rounded(frame, look.radius));

    // The edge: a ring between the outline and the same outline one line width in.
    const double w = edgeWidth;
    const QRectF inner = frame.adjusted(w, w, -w, -w);
    QPainterPath edge = rounded(frame, look.radius);
    // The inner radius shrinks by the line width, which keeps the ring even around the corners. A
    // frame too small for an inner outline keeps the whole shape as its edge.
    if (inner.width() > 0 && inner.height() > 0) edge = edge.subtracted(rounded(inner, look.radius - w));
    QLinearGradient light(frame.topLeft(), frame.bottomLeft());
    // A primary pill has no light at the top of its edge, only the faint one at the bottom.
    light.setColorAt(0, brightened(white(look.primary ? 0.0 : 0.22), b));
    light.setColorAt(1, brightened(white(0.02), b));
    painter.setBrush(light);
    painter.drawPath(edge);
    painter.restore();
}
