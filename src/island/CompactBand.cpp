/*
 * Copies the hub's state into plain input fields, runs BandModel::layout over them and announces
 * the result to QML. A hub signal calls pull(), which stores the whole set of inputs and emits
 * inputsChanged once; that signal drives recompute(), which replaces the layout and emits
 * layoutChanged. A property written from QML enters the same path at inputsChanged, so a view can
 * also be fed without a hub.
 */
#include "island/CompactBand.h"

#include "shell/style/SymbolsQml.h"
#include "island/Hub.h"

#include <QCoreApplication>

// The compact views draw symbols and text through the style kit's QML singletons.
Q_COREAPP_STARTUP_FUNCTION(registerSymbolsQml)

CompactBand::CompactBand(QObject* parent) : QObject(parent) {
    // Connected before anyone outside can connect, so on inputsChanged the layout is already fresh
    // when later listeners run.
    connect(this, &CompactBand::inputsChanged, this, &CompactBand::recompute);
    // Fills the layout from the default inputs, so reads before the first input change get a
    // computed result.
    recompute();
}

void CompactBand::recompute() {
    BandModel::Inputs in;
    in.hasNotch = hasNotch_;
    in.onIsland = onIsland_;
    in.isHandle = isHandle_;
    in.cutWidth = cutWidth_;
    in.pillWidth = pillWidth_;
    in.earWidth = earWidth_;
    in.bandHeight = bandHeight_;
    // The id goes in only while an item is on show; a leftover liveId is ignored once hasLive is
    // false.
    if (hasLive_) in.liveId = liveId_.toStdString();
    in.buddy = buddy_;
    layout_ = BandModel::layout(in);
    emit layoutChanged();
}

QString CompactBand::content() const {
    switch (layout_.content) {
    case BandModel::Content::music:
        return QStringLiteral("music");
    case BandModel::Content::live:
        return QStringLiteral("live");
    case BandModel::Content::eyes:
        return QStringLiteral("eyes");
    case BandModel::Content::handleBar:
        return QStringLiteral("handleBar");
    case BandModel::Content::blank:
        // Leaves the switch for the shared return, which also answers for a value outside the
        // enum.
        break;
    }
    return QStringLiteral("blank");
}

QObject* CompactBand::hubObject() const {
    return hub_;
}

double CompactBand::lyricHeight() const {
    return IslandGeometry::lyricHeight - 4;
}

void CompactBand::setHub(QObject* object) {
    // An object that is no Hub counts as null: the old hub is let go and the last inputs stay as
    // they were.
    Hub* hub = qobject_cast<Hub*>(object);
    if (hub == hub_) return;
    if (hub_) disconnect(hub_, nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        // Sizes and the live item follow the geometry, the phase, the alert, the settings and the tick.
        for (auto signal :
             {&Hub::geometryChanged, &Hub::phaseChanged, &Hub::alertChanged, &Hub::configChanged,
              &Hub::livesChanged, &Hub::liveIndexChanged, &Hub::tickChanged})
            connect(hub_, signal, this, &CompactBand::pull);
        pull();
    }
    emit hubChanged();
}

void CompactBand::pull() {
    if (!hub_) return;
    const IslandGeometry& g = hub_->geometry();
    hasNotch_ = g.hasNotch;
    onIsland_ = g.onIsland;
    isHandle_ = hub_->isHandle();
    cutWidth_ = g.cut.width;
    pillWidth_ = g.pillSize.width;
    earWidth_ = hub_->earWidth();
    bandHeight_ = hub_->bandHeight();
    const std::optional<LiveItem> live = hub_->currentLive();
    hasLive_ = live.has_value();
    liveId_ = live ? QString::fromStdString(live->id) : QString();
    buddy_ = hub_->config().buddy;
    lyricStrip_ = hub_->lyricStrip();
    emit inputsChanged();
}
