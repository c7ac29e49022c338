#include "island/BuddyEye.h"

#include "island/BoxBlur.h"
#include "island/Hub.h"
#include "shell/style/HappyArc.h"
#include "shell/style/UiFont.h"

#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace {

Mood toMood(int v) {
    return v >= 0 && v <= static_cast<int>(Mood::tired) ? static_cast<Mood>(v) : Mood::calm;
}

// A pupil that moves less than a quarter of a point shows hardly any change (it is drawn
// antialiased at that offset); skip such frames.
EyeModel::Look settle(EyeModel::Look l) {
    return {std::round(l.width * 4) / 4, std::round(l.height * 4) / 4};
}

// While the pointer moves, a pupil is redrawn once it has moved half a point: its next steps
// follow within a frame or two, and the frame that finds the pointer resting draws it exactly.
constexpr double movingStep = 0.5;

bool onlyPupilMovedLess(const EyeModel::Drawing& a, const EyeModel::Drawing& b, double step) {
    if (!a.pupil || !b.pupil) return false;
    if (std::abs(a.pupil->cx - b.pupil->cx) >= step || std::abs(a.pupil->cy - b.pupil->cy) >= step)
        return false;
    EyeModel::Drawing x = a;
    EyeModel::Drawing y = b;
    x.pupil.reset();
    y.pupil.reset();
    return x == y && a.pupil->size == b.pupil->size;
}

void drawShape(QPainter& p, QPointF c, const EyeModel::Drawing& d, const QColor& tint) {
    p.setPen(Qt::NoPen);
    auto capsule = [&](const EyeModel::Capsule& k) {
        QColor white(255, 255, 255);
        white.setAlphaF(static_cast<float>(k.opacity));
        p.setBrush(white);
        const QRectF r(c.x() + k.cx - k.width / 2, c.y() + k.cy - k.height / 2, k.width, k.height);
        const double radius = std::min(k.width, k.height) / 2;
        p.drawRoundedRect(r, radius, radius);
    };
    if (d.eye) capsule(*d.eye);
    if (d.lid) capsule(*d.lid);
    if (d.pupil) {
        p.setBrush(Qt::black);
        const double s = d.pupil->size;
        p.drawEllipse(QRectF(c.x() + d.pupil->cx - s / 2, c.y() + d.pupil->cy - s / 2, s, s));
    }
    if (d.happy) {
        QPen pen(Qt::white, d.happy->lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(5); // Qt counts half the ratio a miter limit of 10 means elsewhere
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(
            HappyArc::path(QRectF(c.x() + d.happy->x, c.y() + d.happy->y, d.happy->width, d.happy->height)));
        p.setPen(Qt::NoPen);
    }
    if (d.zed) {
        static const QFont font = UiFont::font(7, QFont::Bold);
        p.setFont(font);
        QColor z = tint;
        z.setAlphaF(static_cast<float>(std::clamp(d.zed->opacity, 0.0, 1.0)));
        p.setPen(z);
        const QRectF box(c.x() + d.zed->x - 6, c.y() + d.zed->y - 6, 12, 12);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("z"));
        p.setPen(Qt::NoPen);
    }
}

// The shape that casts the glow: the drawing without a pupil that lies within the white of the
// eye (a quarter point over its edge still counts, as the calm eye's does when it looks far
// aside; the tired eye's pupil hangs below the white and casts its own).
EyeModel::Drawing glowShape(EyeModel::Drawing d) {
    if (!d.pupil || !d.eye) return d;
    const EyeModel::Capsule& e = *d.eye;
    const double r = std::min(e.width, e.height) / 2;
    const double hx = e.width / 2 - r;
    const double hy = e.height / 2 - r;
    const double dx = d.pupil->cx - std::clamp(d.pupil->cx, e.cx - hx, e.cx + hx);
    const double dy = d.pupil->cy - std::clamp(d.pupil->cy, e.cy - hy, e.cy + hy);
    if (std::hypot(dx, dy) + d.pupil->size / 2 <= r + 0.25) d.pupil.reset();
    return d;
}

std::function<std::optional<Mood>()>& restingSource() {
    static std::function<std::optional<Mood>()> source;
    return source;
}

} // namespace

void BuddyEye::setRestingMoodSource(std::function<std::optional<Mood>()> source) {
    restingSource() = std::move(source);
}

BuddyEye::BuddyEye(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
    // An item made in C++ with a parent is in its window before itemChange can reach us.
    updateHold();
}

FrameClock& BuddyEye::clock() const {
    return clock_ ? *clock_ : FrameClock::eyes();
}

void BuddyEye::setClock(FrameClock* clock) {
    hold_.reset();
    QObject::disconnect(frameConnection_);
    clock_ = clock;
    updateHold();
}

void BuddyEye::componentComplete() {
    QQuickPaintedItem::componentComplete();
    updateHold();
}

void BuddyEye::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateHold();
}

void BuddyEye::updateHold() {
    const bool wanted = isComponentComplete() && isVisible() && window() != nullptr;
    if (wanted && !hold_.held()) {
        FrameClock& c = clock();
        frameConnection_ = connect(&c, &FrameClock::frame, this, &BuddyEye::onFrame);
        hold_.hold(c);
        onFrame();
    } else if (!wanted && hold_.held()) {
        QObject::disconnect(frameConnection_);
        hold_.reset();
    }
}

void BuddyEye::onFrame() {
    FrameClock& c = clock();
    const double s = c.time();
    const EyeModel::Point eye = EyeModel::eyePoint(centerX_, screenOffset_, screenTop_, cutHeight_);
    const EyeModel::Look look =
        c.pointer() ? settle(EyeModel::look(eye, {c.pointer()->x(), c.pointer()->y()})) : EyeModel::Look{};
    Mood resting = resting_;
    if (restingSource())
        if (const std::optional<Mood> m = restingSource()()) resting = *m;
    shown_ = EyeModel::mood(mood_, c.idleSeconds(), resting);
    const bool blink = EyeModel::blinking(s, isRight());
    EyeModel::Drawing next = EyeModel::drawing(shown_, blink, look, s, isRight());
    // Between these the eye stands still; pointer motion and mood changes wake the clock too.
    if (const std::optional<double> t = EyeModel::nextChange(shown_, s, isRight())) c.wakeAt(*t);
    if (const std::optional<double> t = EyeModel::fallsAsleepAt(mood_, c.idleSeconds(), s)) c.wakeAt(*t);
    if (painted_ && next == drawing_) return;
    if (painted_ && c.pointerMoving() && onlyPupilMovedLess(next, drawing_, movingStep)) return;
    drawing_ = next;
    painted_ = true;
    ++changes_;
    update();
}

void BuddyEye::refresh() {
    if (!hold_.held()) return;
    // A frame of its own samples the idle time afresh: the one the last frame read may be old.
    if (clock().pace() == FrameClock::Pace::onDemand)
        clock().wake();
    else
        onFrame();
}

void BuddyEye::paint(QPainter* painter) {
    ++repaints_;
    paintEye(*painter, boundingRect().center(), drawing_, tint_, glow_);
}

void BuddyEye::paintEye(QPainter& painter, QPointF centre, const EyeModel::Drawing& drawing,
                        const QColor& tint, Glow& glow) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double margin = 1.5 * EyeModel::glowRadius;
    const QRectF area(centre.x() - 14 - margin, centre.y() - 14 - margin, 28 + 2 * margin, 28 + 2 * margin);
    const EyeModel::Drawing shape = glowShape(drawing);
    const QRgb t = tint.rgba();
    if (glow.image.isNull() || !(glow.shape == shape) || glow.tint != t || glow.centre != centre ||
        glow.dpr != dpr) {
        // The glow: the shape as a mask, blurred, then filled with the tint.
        const QSize px((area.size() * dpr).toSize());
        thread_local QImage mask;
        if (mask.size() != px) mask = QImage(px, QImage::Format_Alpha8);
        mask.setDevicePixelRatio(dpr);
        mask.fill(0);
        {
            QPainter g(&mask);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.translate(-area.topLeft());
            drawShape(g, centre, shape, tint);
        }
        // The shadow's radius reads as the glow's reach: about two standard deviations.
        BoxBlur::blur(mask, EyeModel::glowRadius / 2 * dpr);
        if (glow.image.size() != px || glow.image.format() != QImage::Format_ARGB32_Premultiplied)
            glow.image = QImage(px, QImage::Format_ARGB32_Premultiplied);
        glow.image.setDevicePixelRatio(dpr);
        const int alpha = static_cast<int>(std::lround(qAlpha(t) * EyeModel::glowOpacity));
        for (int y = 0; y < px.height(); ++y) {
            const uchar* m = mask.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(glow.image.scanLine(y));
            for (int x = 0; x < px.width(); ++x) {
                const int a = m[x] * alpha / 255;
                out[x] = qRgba(qRed(t) * a / 255, qGreen(t) * a / 255, qBlue(t) * a / 255, a);
            }
        }
        glow.shape = shape;
        glow.tint = t;
        glow.centre = centre;
        glow.dpr = dpr;
        ++glow.casts;
    }
    painter.drawImage(area.topLeft(), glow.image);
    drawShape(painter, centre, drawing, tint);
}

void BuddyEye::setScreenOffset(double v) {
    if (v == screenOffset_) return;
    screenOffset_ = v;
    emit inputsChanged();
    refresh();
}
void BuddyEye::setMood(int v) {
    if (toMood(v) == mood_) return;
    mood_ = toMood(v);
    emit inputsChanged();
    refresh();
}
void BuddyEye::setRestingMood(int v) {
    if (toMood(v) == resting_) return;
    resting_ = toMood(v);
    emit inputsChanged();
    refresh();
}
void BuddyEye::setTint(const QColor& c) {
    if (c == tint_) return;
    tint_ = c;
    emit inputsChanged();
    update();
}
void BuddyEye::setCenterX(double v) {
    if (v == centerX_) return;
    centerX_ = v;
    emit inputsChanged();
    refresh();
}
void BuddyEye::setScreenTop(double v) {
    if (v == screenTop_) return;
    screenTop_ = v;
    emit inputsChanged();
    refresh();
}
void BuddyEye::setCutHeight(double v) {
    if (v == cutHeight_) return;
    cutHeight_ = v;
    emit inputsChanged();
    refresh();
}

QObject* BuddyEye::hubObject() const {
    return hub_;
}

void BuddyEye::setHub(QObject* object) {
    Hub* hub = qobject_cast<Hub*>(object);
    if (hub == hub_) return;
    if (hub_) disconnect(hub_, nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        for (auto signal :
             {&Hub::moodChanged, &Hub::restingMoodChanged, &Hub::geometryChanged, &Hub::configChanged})
            connect(hub_, signal, this, &BuddyEye::pull);
        pull();
    }
    emit hubChanged();
}

void BuddyEye::pull() {
    if (!hub_) return;
    const IslandGeometry& g = hub_->geometry();
    setCenterX(g.centerX());
    setScreenTop(g.screenFrame.maxY());
    setCutHeight(g.cut.height);
    setTint(toQColor(hub_->accent()));
    setMood(static_cast<int>(hub_->mood()));
    setRestingMood(static_cast<int>(hub_->restingMood()));
}
