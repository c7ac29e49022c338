/*
 * Turns clock frames into a painted glow and holds the clock only while there is something to
 * animate. updateHold is the one gate: it joins or leaves the clock when awake, completeness,
 * visibility or the window changes. Each announced frame runs onFrame, which takes speed and
 * colours from the hub if there is one, works out the frame's parameters and asks for a repaint;
 * paint then hands those stored parameters to the renderer. Setters change inputs without touching
 * the clock, except setAwake and setHub, which can start or stop it.
 */
#include "island/Halo.h"

#include "base/QtScheduler.h"
#include "island/BoxBlur.h"
#include "island/ColorList.h"
#include "island/Hub.h"
#include "island/IslandShape.h"

#include <QConicalGradient>
#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

QPainterPath Halo::outlineFor(const QRectF& r, double topRadius, double bottomRadius, double topCorners) {
    return IslandShape::path(r, topRadius, bottomRadius, topCorners);
}

Halo::Halo(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
    // An item made in C++ with a parent is in its window before itemChange can reach us.
    updateHold();
}

// Built on first use and never destroyed, so a halo torn down during exit can still release its
// hold. It runs at the constructor's default steady pace, so it ticks on its own and needs no wake
// calls.
FrameClock& Halo::sharedClock() {
    static auto* ticks = new base::QtScheduler();
    static auto* clock = new FrameClock(HaloModel::haloInterval, *ticks);
    return *clock;
}

FrameClock& Halo::clock() const {
    return clock_ ? *clock_ : sharedClock();
}

// The old clock is let go before the pointer changes. updateHold acts only on a change between
// held and not held, so with the old hold in place it would do nothing and the halo would stay on
// the old clock. The clock is not owned and must outlive the hold.
void Halo::setClock(FrameClock* clock) {
    QObject::disconnect(frameConnection_);
    hold_.reset();
    clock_ = clock;
    updateHold();
}

void Halo::componentComplete() {
    QQuickPaintedItem::componentComplete();
    updateHold();
}

void Halo::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateHold();
}

void Halo::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (shownVisible_) update();
}

// Can be called at any time and any number of times: it acts only when the wanted state differs
// from the held one.
void Halo::updateHold() {
    const bool wanted = awake_ && isComponentComplete() && isVisible() && window() != nullptr;
    if (wanted && !hold_.held()) {
        FrameClock& c = clock();
        frameConnection_ = connect(&c, &FrameClock::frame, this, &Halo::onFrame);
        // The signal is connected first because the clock's first holder gets a tick from inside
        // this call. The hold already counts as held by then, so a frame that puts the halo to
        // sleep can release it again.
        hold_.hold(c);
        // Joining a steady clock that is already running announces nothing, so the first frame is
        // worked out here instead of up to one interval later.
        onFrame();
    } else if (!wanted && hold_.held()) {
        QObject::disconnect(frameConnection_);
        hold_.reset();
        // A sleeping frame has level 0 and is not visible, so the paint asked for below returns at
        // once and does not rebuild the masks that are released here.
        frame_ = HaloModel::frame(false, 0, speed_, clock().time());
        // One last paint clears what was drawn; then nothing until the halo wakes, and the
        // renderer holds nothing meanwhile.
        if (shownVisible_) update();
        shownVisible_ = false;
        renderer_.release();
    }
}

void Halo::onFrame() {
    ++frames_;
    if (hub_) {
        // A flare's window ends between the hub's announcements: stop at the first quiet frame.
        if (!hub_->haloAwake()) {
            // This re-enters updateHold, which drops the clock and clears the drawing, so nothing
            // is left to do for this frame.
            setAwake(false);
            return;
        }
        pullFromHub();
    }
    const double s = clock().time();
    // With a hub, the voice is dictation's newest level, read per frame like the rest.
    const double level = hub_           ? hub_->haloLevel(clock().wallTime(), hub_->voiceLevel())
                         : levelSource_ ? levelSource_(s, voice_)
                                        : level_;
    frame_ = HaloModel::frame(awake_, level, speed_, s);
    // The second condition gives one more paint after the level falls to 0, which wipes the last
    // glow; later invisible frames ask for none.
    if (frame_.visible || shownVisible_) update();
    shownVisible_ = frame_.visible;
}

QPainterPath Halo::outline() const {
    const QRectF r = boundingRect().adjusted(margin_, margin_, -margin_, -margin_);
    return outlineFor(r, topRadius_, bottomRadius_, topCorners_);
}

void Halo::paint(QPainter* painter) {
    if (!frame_.visible) return;
    const QRectF r = boundingRect().adjusted(margin_, margin_, -margin_, -margin_);
    renderer_.render(*painter, {r, topRadius_, bottomRadius_, topCorners_}, boundingRect(), frame_, colors_);
}

// For 90 degrees and three colours the model gives a start of 270 and stops 1, 0.5 and 0, so the
// list runs clockwise from 6 o'clock.
QBrush Halo::angular(QPointF centre, double angle, const QList<QColor>& colors) {
    const HaloModel::Conical c = HaloModel::conical(angle, static_cast<int>(colors.size()));
    QConicalGradient g(centre, c.qtAngle);
    for (int i = 0; i < colors.size(); ++i)
        g.setColorAt(c.stops[static_cast<std::size_t>(i)], colors[i]);
    return QBrush(g);
}

void Halo::glow(QPainter& painter, const QPainterPath& path, const QPen& pen, double blurRadius,
                double opacity, QImage& scratch) {
    // The padding is half the stroke plus three standard deviations, the radius counting as two: a
    // pen of 8 with radius 10 needs 4 + 15 = 19.
    const double pad = pen.widthF() / 2 + 1.5 * blurRadius;
    const QRectF area = path.boundingRect().adjusted(-pad, -pad, pad, pad);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A wide blur hides detail, so the glow is drawn and blurred at a lower resolution (a
    // standard deviation of about two pixels there) and scaled up: a fraction of the pixels.
    const double sigma = blurRadius / 2 * dpr;
    // With radius 10 at pixel ratio 1, sigma is 5 and the scale 0.4, which leaves a deviation of 2
    // pixels. The upper limit keeps small blurs at device resolution; at the lower one, very wide
    // blurs keep a deviation above 2.
    const double scale = dpr * std::clamp(2.0 / std::max(sigma, 0.001), 0.2, 1.0);
    const QSize px(std::max(1, static_cast<int>(std::ceil(area.width() * scale))),
                   std::max(1, static_cast<int>(std::ceil(area.height() * scale))));
    if (scratch.size() != px) scratch = QImage(px, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        // This painter has to be finished before the blur works on the image's pixels, hence the
        // inner block.
        QPainter g(&scratch);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.scale(scale, scale);
        g.translate(-area.topLeft());
        g.strokePath(path, pen);
    }
    BoxBlur::blur(scratch, blurRadius / 2 * scale);

    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(area, scratch);
    painter.restore();
}

QVariantList Halo::colorList() const {
    return colorlist::toVariants(colors_);
}

void Halo::setColorList(const QVariantList& list) {
    setColors(colorlist::fromVariants(list));
}

void Halo::setColors(QList<QColor> colors) {
    if (colors == colors_) return;
    colors_ = std::move(colors);
    emit inputsChanged();
    if (shownVisible_) update();
}

void Halo::setAwake(bool v) {
    if (v == awake_) return;
    awake_ = v;
    emit inputsChanged();
    updateHold();
}

// The radii, corners and margin take effect with the repaint, since paint reads them directly.
// Speed, voice and level are read only in onFrame, so they show from the next frame on.
#define HALO_SETTER(fn, member)                                                                              \
    void Halo::fn(double v) {                                                                                \
        if (v == member) return;                                                                             \
        member = v;                                                                                          \
        emit inputsChanged();                                                                                \
        if (shownVisible_) update();                                                                         \
    }
HALO_SETTER(setSpeed, speed_)
HALO_SETTER(setVoice, voice_)
HALO_SETTER(setLevel, level_)
HALO_SETTER(setMargin, margin_)
HALO_SETTER(setTopRadius, topRadius_)
HALO_SETTER(setBottomRadius, bottomRadius_)
HALO_SETTER(setTopCorners, topCorners_)
#undef HALO_SETTER

QObject* Halo::hubObject() const {
    return hub_;
}

// Anything that is not a Hub, null included, clears the hub; awake, speed and colours then keep
// their last values.
void Halo::setHub(QObject* object) {
    Hub* hub = qobject_cast<Hub*>(object);
    if (hub == hub_) return;
    if (hub_) disconnect(hub_, nullptr, this, nullptr);
    hub_ = hub;
    // Forgetting the palette's address makes the next pull read the colours again.
    hubPalette_ = nullptr;
    if (hub_) {
        // Whether the halo is awake changes with the phase, alerts, drops, fitting, the sweep and
        // flares; the tick catches the end of a flare's window.
        for (auto signal :
             {&Hub::haloChanged, &Hub::phaseChanged, &Hub::alertChanged, &Hub::dropTargetedChanged,
              &Hub::fittingChanged, &Hub::ignitingChanged, &Hub::flareAtChanged, &Hub::tickChanged})
            connect(hub_, signal, this, [this] { setAwake(hub_->haloAwake()); });
        pullFromHub();
        setAwake(hub_->haloAwake());
    }
    emit hubChanged();
}

// Writes the speed directly, without inputsChanged, as this runs on every frame.
void Halo::pullFromHub() {
    // Speed and colours change with a flare's window, so they are read for every frame.
    speed_ = hub_->haloSpeed();
    const std::vector<Color>& palette = hub_->haloColors();
    // The palette is compared by address, which spares converting it per frame. This needs the hub
    // to return a different vector for different colours: one edited in place would go unnoticed.
    if (&palette != hubPalette_) {
        hubPalette_ = &palette;
        QList<QColor> colors;
        for (const Color& c : palette)
            colors.push_back(toQColor(c));
        setColors(std::move(colors));
    }
}
