/*
 * Declares a painted QML item that ties its animation to a clock it holds but does not own. The
 * hold, the frame connection and the time read in onFrame() must all concern the same clock, so a
 * change of clock goes through setClock().
 */
#pragma once
// The pulsing disc behind a live item's symbol, on the shared 20 fps pulse clock while shown.
#include "island/FrameClock.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class LivePulse : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(double opacityNow READ opacityNow NOTIFY opacityNowChanged)

public:
    explicit LivePulse(QQuickItem* parent = nullptr);

    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    double opacityNow() const { return opacity_; }
    void setClock(FrameClock* clock);
    bool animating() const { return hold_.held(); }

    void paint(QPainter* painter) override;

signals:
    void tintChanged();
    void opacityNowChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void onFrame();
    void updateHold();
    FrameClock& clock() const { return clock_ ? *clock_ : FrameClock::pulse(); }

    QColor tint_ = Qt::white;
    double opacity_ = 0;
    // Not owned. Null selects the shared pulse clock; a clock set here must stay alive for as long
    // as the item uses it.
    FrameClock* clock_ = nullptr;
    FrameHold hold_;
    QMetaObject::Connection frameConnection_;
};
