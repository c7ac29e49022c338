/*
 * Keeps the panel's top bar in step with the hub: microphone state, the space beside the notch and
 * the bar's height. Ticks and geometry changes call refresh(), which works out all three values
 * and emits one changed() if any of them moved. The views' calls go the other way, to the hub, its
 * on-air service or the opener shared by all the models.
 */
#include "island/PanelModel.h"

#include "island/Hub.h"
#include "island/services/Neighbours.h"

#include <cstring>

namespace {
// A static inside a function is built on first use, so the opener can be set at any point of
// start-up, before or after a PanelModel exists.
std::function<void(Hub&)>& studioOpener() {
    static std::function<void(Hub&)> open;
    return open;
}
} // namespace

PanelModel::PanelModel(QObject* parent) : QObject(parent) {}

PanelModel::PanelModel(Hub& hub, QObject* parent) : QObject(parent) {
    attach(&hub);
}

void PanelModel::setStudioOpener(std::function<void(Hub&)> open) {
    studioOpener() = std::move(open);
}

QObject* PanelModel::hubObject() const {
    return hub_.data();
}

void PanelModel::setHubObject(QObject* hub) {
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void PanelModel::attach(Hub* hub) {
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        for (auto signal : {&Hub::tickChanged, &Hub::geometryChanged})
            connect(hub_.data(), signal, this, &PanelModel::refresh);
    }
    refresh();
}

QStringList PanelModel::tabs() const {
    QStringList list;
    // The position in this list is the number a view passes to selectTab(). Each title is passed
    // with its size, so it need not end in a null character.
    for (Tab t : Tabs::allCases)
        list.push_back(
            QString::fromUtf8(Tabs::title(t).data(), static_cast<qsizetype>(Tabs::title(t).size())));
    return list;
}

void PanelModel::refresh() {
    if (!hub_) return;
    const services::OnAir& air = hub_->neighbours().onAir;
    // Muted is tested first, so it wins even while the camera is on. The state is a string
    // literal, which lives as long as the program, so micState_ can keep the bare pointer.
    const char* state = air.muted() ? "muted" : (air.mic() || air.camera()) ? "live" : "idle";
    const auto& g = hub_->geometry();
    // Beside a notch the space keeps the tabs left of it and the controls right of it.
    const double spacer = g.hasNotch ? g.cut.width + 24 : 24;
    const double top = g.cut.height;
    // strcmp compares the text, as equal literals need not share an address.
    if (std::strcmp(state, micState_) == 0 && spacer == spacerMinimum_ && top == topHeight_) return;
    micState_ = state;
    spacerMinimum_ = spacer;
    topHeight_ = top;
    emit changed();
}

QString PanelModel::micText() const {
    if (std::strcmp(micState_, "muted") == 0) return QStringLiteral("Muted");
    if (std::strcmp(micState_, "live") == 0) return QStringLiteral("Live");
    return QStringLiteral("Mic");
}

QString PanelModel::micSymbol() const {
    return std::strcmp(micState_, "muted") == 0 ? QStringLiteral("mic.slash.fill")
                                                : QStringLiteral("mic.fill");
}

void PanelModel::selectTab(int tab) {
    if (!hub_) return;
    // The cast needs the values of Tab to run from 0 in the order of Tabs::allCases. A number
    // outside the list changes no tab, but the tap still counts as a touch below.
    if (tab >= 0 && tab < static_cast<int>(Tabs::allCases.size())) hub_->setTab(static_cast<Tab>(tab));
    hub_->touched();
}

void PanelModel::toggleMute() {
    if (!hub_) return;
    hub_->neighbours().onAir.toggleMute();
    // Shows the new state at once instead of at the next tick.
    refresh();
}

void PanelModel::openStudio() {
    if (!hub_) return;
    if (studioOpener())
        studioOpener()(*hub_);
    else
        hub_->collapse();
}

void PanelModel::touched() {
    if (hub_) hub_->touched();
}
