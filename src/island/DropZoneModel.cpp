#include "island/DropZoneModel.h"

#include "island/AgentIconModel.h"
#include "island/DropTarget.h"
#include "island/Hub.h"
#include "island/SpringCurve.h"
#include "island/services/Neighbours.h"

#include <algorithm>

DropZoneModel::Values DropZoneModel::values(bool targeted, bool agentsOn,
                                            const std::vector<services::ShownAgent>& shown,
                                            double cutHeight) {
    Values v;
    v.targeted = targeted;
    v.symbol = targeted ? "tray.and.arrow.down.fill" : "tray.and.arrow.down";
    v.symbolScale = targeted ? 1.15 : 1.0;
    v.title = targeted ? "Let go to keep it" : "Drop it on the notch";
    v.showAgents = agentsOn;
    if (agentsOn) v.chips.assign(shown.begin(), shown.begin() + std::min(shown.size(), chipLimit));
    v.spacerHeight = cutHeight;
    return v;
}

DropZoneModel::DropZoneModel(QObject* parent) : QObject(parent) {}

DropZoneModel::DropZoneModel(Hub& hub, QObject* parent) : QObject(parent) {
    attach(&hub);
}

QObject* DropZoneModel::hubObject() const {
    return hub_.data();
}

void DropZoneModel::setHubObject(QObject* hub) {
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void DropZoneModel::attach(Hub* hub) {
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        // The services offered are read again each time the zone comes up, not on every tick.
        for (auto signal :
             {&Hub::dropTargetedChanged, &Hub::configChanged, &Hub::geometryChanged, &Hub::phaseChanged})
            connect(hub_.data(), signal, this, &DropZoneModel::refresh);
    }
    refresh();
}

void DropZoneModel::refresh() {
    if (!hub_) return;
    const bool agents = hub_->config().agents;
    Values next = values(hub_->dropTargeted(), agents,
                         agents ? hub_->neighbours().agents.shown() : std::vector<services::ShownAgent>{},
                         hub_->geometry().cut.height);
    if (next == v_) return;
    v_ = std::move(next);
    emit changed();
}

QString DropZoneModel::line() {
    return QStringLiteral("It waits in your tray on every desktop. Nothing is moved.");
}

QEasingCurve DropZoneModel::easing() {
    return SpringCurve<springResponse, springDamping>::curve();
}

int DropZoneModel::duration() {
    return SpringCurve<springResponse, springDamping>::milliseconds();
}

QString DropZoneModel::agentsLabel() {
    return QStringLiteral("or give it to");
}

QVariantList DropZoneModel::chipsValue() const {
    QVariantList list;
    for (const auto& a : v_.chips)
        list.push_back(agentValue(a));
    return list;
}

bool DropZoneModel::dropOn(const std::string& agentId, const std::vector<services::DropItem>& items) {
    if (!hub_) return false;
    // The island's own target is not the one taking this drop.
    hub_->setDropTargeted(false);
    const bool taken = !items.empty() && hub_->neighbours().agents.dropped(items, agentId);
    // The service reports in an alert once it has the items, and the zone swallows alerts: a
    // taken drop leaves it at once. Otherwise the zone closes as after any drag that ended over
    // the island, where no button-up closes it.
    if (taken)
        hub_->collapse();
    else
        hub_->endDropSoon();
    return taken;
}

bool DropZoneModel::dropOnAgent(QObject* target, const QString& agentId) {
    auto* t = qobject_cast<DropTarget*>(target);
    if (t == nullptr) return false;
    return dropOn(agentId.toStdString(), t->items());
}
