/*
 * Holds two sets of values: inputs, which are writable properties backed by members, and a layout
 * computed from them, which QML can only read. Either a hub or QML bindings can supply the inputs;
 * both end in inputsChanged, which triggers the computation, and layoutChanged then tells the
 * views to read again. With a hub set, its next signal overwrites whatever QML wrote to an input,
 * so a view should use one source or the other.
 */
#pragma once
// The band model for QML: the compact view binds the hub's geometry, sizes, live item and buddy
// setting in, and places what comes out.
#include "island/BandModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Hub;

class CompactBand : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // When set, every input below follows this hub (its geometry, sizes, live item and settings).
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHub NOTIFY hubChanged)
    Q_PROPERTY(bool lyricStrip READ lyricStrip NOTIFY layoutChanged)
    Q_PROPERTY(double lyricHeight READ lyricHeight CONSTANT)
    Q_PROPERTY(bool hasNotch MEMBER hasNotch_ NOTIFY inputsChanged)
    Q_PROPERTY(bool onIsland MEMBER onIsland_ NOTIFY inputsChanged)
    Q_PROPERTY(bool isHandle MEMBER isHandle_ NOTIFY inputsChanged)
    Q_PROPERTY(double cutWidth MEMBER cutWidth_ NOTIFY inputsChanged)
    Q_PROPERTY(double pillWidth MEMBER pillWidth_ NOTIFY inputsChanged)
    Q_PROPERTY(double earWidth MEMBER earWidth_ NOTIFY inputsChanged)
    Q_PROPERTY(double bandHeight MEMBER bandHeight_ NOTIFY inputsChanged)
    // Id of the live item on show; empty when there is none.
    Q_PROPERTY(QString liveId MEMBER liveId_ NOTIFY inputsChanged)
    Q_PROPERTY(bool hasLive MEMBER hasLive_ NOTIFY inputsChanged)
    Q_PROPERTY(bool buddy MEMBER buddy_ NOTIFY inputsChanged)

    // "music", "live", "eyes", "handleBar" or "blank".
    Q_PROPERTY(QString content READ content NOTIFY layoutChanged)
    Q_PROPERTY(bool gap READ gap NOTIFY layoutChanged)
    Q_PROPERTY(double gapWidth READ gapWidth NOTIFY layoutChanged)
    Q_PROPERTY(double slotWidth READ slotWidth NOTIFY layoutChanged)
    Q_PROPERTY(double height READ height NOTIFY layoutChanged)
    Q_PROPERTY(double spacing READ spacing NOTIFY layoutChanged)
    Q_PROPERTY(double minSpacer READ minSpacer NOTIFY layoutChanged)
    Q_PROPERTY(double vibeSize READ vibeSize NOTIFY layoutChanged)
    Q_PROPERTY(double barsHeight READ barsHeight NOTIFY layoutChanged)
    Q_PROPERTY(int barCount READ barCount NOTIFY layoutChanged)
    Q_PROPERTY(double eyeWidth READ eyeWidth NOTIFY layoutChanged)
    Q_PROPERTY(double leftOffset READ leftOffset NOTIFY layoutChanged)
    Q_PROPERTY(double rightOffset READ rightOffset NOTIFY layoutChanged)
    Q_PROPERTY(double barWidth READ barWidth NOTIFY layoutChanged)
    Q_PROPERTY(double barThickness READ barThickness NOTIFY layoutChanged)
    Q_PROPERTY(double barOpacity READ barOpacity NOTIFY layoutChanged)
    Q_PROPERTY(double liveTextSize READ liveTextSize CONSTANT)
    Q_PROPERTY(double liveTextMinScale READ liveTextMinScale CONSTANT)

public:
    explicit CompactBand(QObject* parent = nullptr);

    QObject* hubObject() const;
    void setHub(QObject* hub);
    bool lyricStrip() const { return lyricStrip_; }
    double lyricHeight() const; // the lyric line under the band

    // The reference stays valid for the object's life, but its contents are replaced at each
    // recompute(); copy it to compare before and after.
    const BandModel::Layout& layout() const { return layout_; }
    QString content() const;
    bool gap() const { return layout_.gap; }
    double gapWidth() const { return layout_.gapWidth; }
    // The ear width that the model worked out. It has a name of its own because the earWidth
    // property is the input, and the two need not be equal.
    double slotWidth() const { return layout_.earWidth; }
    double height() const { return layout_.height; }
    double spacing() const { return layout_.spacing; }
    double minSpacer() const { return layout_.minSpacer; }
    double vibeSize() const { return layout_.vibeSize; }
    double barsHeight() const { return layout_.barsHeight; }
    int barCount() const { return layout_.barCount; }
    double eyeWidth() const { return layout_.eyeWidth; }
    double leftOffset() const { return layout_.leftOffset; }
    double rightOffset() const { return layout_.rightOffset; }
    double barWidth() const { return layout_.barWidth; }
    double barThickness() const { return layout_.barThickness; }
    double barOpacity() const { return layout_.barOpacity; }
    double liveTextSize() const { return BandModel::liveTextSize; }
    double liveTextMinScale() const { return BandModel::liveTextMinScale; }

signals:
    void hubChanged();
    void inputsChanged();
    // Emitted after each recompute(), even when the new layout equals the old one.
    void layoutChanged();

private:
    void recompute();
    // Does nothing without a hub. It must set all its fields before emitting, since recompute()
    // runs inside that emit.
    void pull();

    // Not owned; null while the inputs are bound by hand.
    Hub* hub_ = nullptr;
    // Not an input of the model: it is passed through from the hub. It is announced by
    // layoutChanged, which follows each pull(), so it has to be stored before pull() emits.
    bool lyricStrip_ = false;

    // From here to buddy_ are the inputs, copied one by one in recompute(). A new input needs a
    // property, a line there and a line in pull().
    bool hasNotch_ = false;
    bool onIsland_ = false;
    bool isHandle_ = false;
    double cutWidth_ = 0;
    double pillWidth_ = 0;
    double earWidth_ = 0;
    double bandHeight_ = 0;
    QString liveId_;
    // Tells "no item" apart from an item whose id is empty; liveId_ counts only while this is
    // true.
    bool hasLive_ = false;
    bool buddy_ = false;
    // Derived from the inputs above and written by recompute() alone.
    BandModel::Layout layout_;
};
