/*
 * Copies what the views need from the hub into one Values snapshot. Hub signals lead to refresh(),
 * which computes a new snapshot and emits a single changed() for all properties if it differs from
 * the stored one.
 */
#include "island/IslandLayout.h"

#include "island/Hub.h"

IslandLayout::IslandLayout(Hub& hub, QObject* parent) : QObject(parent), hub_(hub) {
    // A hub value that compute() reads needs its signal in this list, or the views keep the old
    // value until another listed signal fires.
    for (auto signal : {&Hub::phaseChanged, &Hub::alertChanged, &Hub::geometryChanged, &Hub::configChanged,
                        &Hub::livesChanged, &Hub::liveIndexChanged, &Hub::tabChanged, &Hub::tickChanged,
                        &Hub::recipesByHoldChanged})
        connect(&hub_, signal, this, &IslandLayout::refresh);
    // Filled here so that the getters are right before the first signal.
    v_ = compute(hub_);
}

IslandLayout::Values IslandLayout::compute(const Hub& hub) {
    Values v;
    const auto& g = hub.geometry();
    v.size = hub.currentSize();
    v.isHandle = hub.isHandle();
    v.bandHeight = hub.bandHeight();
    v.earWidth = hub.earWidth();
    v.lyricStrip = hub.lyricStrip();
    const bool compact = hub.phase() == Phase::compact;
    v.quiet = compact && !hub.alert();
    v.hasNotch = g.hasNotch;
    v.onIsland = g.onIsland;
    v.cut = g.cut;
    v.pillWidth = g.pillSize.width;
    v.pressEnabled = hub.pressEnabled();
    v.outline = IslandOutline::forState(v.isHandle, v.quiet, hub.phase() == Phase::open, v.bandHeight);
    switch (hub.phase()) {
    case Phase::compact:
        v.content = hub.alert() ? QStringLiteral("alert") : QStringLiteral("compact");
        break;
    case Phase::open:
        v.content = QStringLiteral("open");
        break;
    case Phase::recipes:
        v.content = QStringLiteral("recipes");
        break;
    case Phase::drop:
        v.content = QStringLiteral("drop");
        break;
    case Phase::listen:
        v.content = QStringLiteral("listen");
        break;
    }
    v.contentKey = v.content;
    // Alert 7 gives "alert:7" and the next one "alert:8", while content stays "alert" for both.
    if (hub.alert() && compact) v.contentKey += QLatin1Char(':') + QString::number(hub.alert()->id);
    return v;
}

void IslandLayout::refresh() {
    const Values next = compute(hub_);
    if (next == v_) return;
    // Stored before the signal, so that handlers read the new values.
    v_ = next;
    emit changed();
}
