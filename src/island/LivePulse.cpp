/*
 * Draws a tinted disc whose opacity follows a frame clock, and holds that clock only while the
 * item is complete, visible and in a window. Construction, completion, scene or visibility changes
 * and a clock swap all lead to updateHold(), which takes or releases the clock. While it is held,
 * onFrame() stores a new opacity_ and asks for the repaint in which paint() uses it.
 */
#include "island/LivePulse.h"

#include "island/LiveIconModel.h"

#include <QPainter>
#include <QQuickWindow>

LivePulse::LivePulse(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setFlag(ItemHasContents, true);
    // An item made in C++ with a parent is in its window before itemChange can reach us.
    updateHold();
}

void LivePulse::setTint(const QColor& c) {
    if (c == tint_) return;
    tint_ = c;
    emit tintChanged();
    update();
}

void LivePulse::setClock(FrameClock* clock) {
    // The connection and the hold belong to the old clock, so both go before clock_ changes;
    // updateHold() then finds nothing held and can start on the new one.
    QObject::disconnect(frameConnection_);
    hold_.reset();
    clock_ = clock;
    updateHold();
}

void LivePulse::componentComplete() {
    QQuickPaintedItem::componentComplete();
    updateHold();
}

void LivePulse::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateHold();
}

void LivePulse::updateHold() {
    const bool wanted = isComponentComplete() && isVisible() && window() != nullptr;
    if (wanted && !hold_.held()) {
        FrameClock& c = clock();
        frameConnection_ = connect(&c, &FrameClock::frame, this, &LivePulse::onFrame);
        hold_.hold(c);
        // opacity_ starts at 0 and goes stale while released, so it is worked out at once instead
        // of at the next frame.
        onFrame();
    } else if (!wanted && hold_.held()) {
        QObject::disconnect(frameConnection_);
        hold_.reset();
    }
}

void LivePulse::onFrame() {
    opacity_ = LiveIconModel::pulseOpacity(clock().time());
    emit opacityNowChanged();
    update();
}

void LivePulse::paint(QPainter* painter) {
    QColor c = tint_;
    // The tint's own alpha stays a factor: 0.5 with an opacity_ of 0.4 paints at 0.2.
    c.setAlphaF(static_cast<float>(c.alphaF() * opacity_));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c);
    painter->drawEllipse(boundingRect());
}
