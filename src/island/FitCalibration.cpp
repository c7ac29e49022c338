/*
 * Lets the user adjust the island's pill by hand, storing each change in the defaults. A change
 * writes or removes keys, has the hub refresh its geometry, and then runs `sync`, which copies the
 * values the card shows and emits `changed`. `show` switches the hub to island placement and
 * fitting mode; `done` ends the fitting mode but leaves the placement as it is.
 */
#include "island/FitCalibration.h"

#include "base/Defaults.h"
#include "island/Fit.h"
#include "island/FloatingCard.h"
#include "island/Hub.h"
#include "platform/Haptics.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

FitCalibration::FitCalibration(Deps deps, QObject* parent) : QObject(parent), d_(deps) {}

// Defined here, where `FloatingCard` is a complete type, because the unique_ptr needs that to
// delete it.
FitCalibration::~FitCalibration() = default;

std::optional<std::size_t>
FitCalibration::chooseScreen(const std::vector<platform::ScreenDescription>& screens,
                             std::optional<std::size_t> mainIndex) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].safeAreaTop > 0) return i;
    // An index outside the list counts as unknown, so callers can use the result without a further
    // check.
    if (mainIndex && *mainIndex < screens.size()) return mainIndex;
    return std::nullopt;
}

geo::Rect FitCalibration::cardFrame(const geo::Rect& visible) {
    // With the visible top at 1000, y is 1000 - 214 - 70 = 716, the card's bottom edge.
    return {visible.midX() - cardWidth / 2, visible.maxY() - cardHeight - belowTop, cardWidth, cardHeight};
}

std::string FitCalibration::printed(double value) {
    // llround has no specified result for NaN or infinity.
    if (!std::isfinite(value)) return "0";
    return std::to_string(std::llround(value));
}

void FitCalibration::sync() {
    const IslandGeometry& g = d_.hub.geometry();
    w_ = g.pillSize.width;
    h_ = g.pillSize.height;
    top_ = g.pillTop;
    // The shift is read from the defaults, where nothing stored means 0; the other three values
    // come from the hub's geometry.
    x_ = d_.defaults.real(IslandFit::xKey).value_or(0);
    emit changed();
}

void FitCalibration::show() {
    if (d_.hub.config().placement != "island") d_.hub.update([](TuloConfig& c) { c.placement = "island"; });
    d_.hub.collapse();
    d_.hub.setFitting(true);
    sync();

    const auto list = d_.screens.screens();
    const auto index = chooseScreen(list, d_.screens.mainIndex());
    const geo::Rect visible = index ? list[*index].visibleFrame : geo::Rect{};
    const geo::Rect card = cardFrame(visible);

    if (!panel_) {
        registerLookQml();
        registerSymbolsQml();
        panel_ = std::make_unique<FloatingCard>(d_.stack, QStringLiteral("Tulo fit"));
    }
    // Fresh content on every call, in the one window.
    panel_->setInitialProperties({{QStringLiteral("fit"), QVariant::fromValue<QObject*>(this)}});
    // The initial properties take effect when the root object is created, so they have to be set
    // before the source is loaded.
    panel_->setSource(QUrl());
    panel_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Tulo/Island/FitCard.qml")));
    panel_->place(card);
    // In front without taking the keyboard from the app the user is fitting against.
    panel_->present(false);
}

void FitCalibration::nudge(const QString& key, double step) {
    const IslandGeometry& g = d_.hub.geometry();
    double value = 0;
    const char* stored = IslandFit::xKey;
    if (key == QLatin1String("w")) {
        // Steps from the geometry in force, so the first tap works with nothing stored. A width of
        // 30.5 less 1 stops at 30.
        value = std::max(g.pillSize.width + step, minWidth);
        stored = IslandFit::widthKey;
    } else if (key == QLatin1String("h")) {
        value = std::max(g.pillSize.height + step, minHeight);
        stored = IslandFit::heightKey;
    } else if (key == QLatin1String("top")) {
        value = std::max(g.pillTop + step, 0.0);
        stored = IslandFit::topKey;
    } else {
        // The shift alone has no lower limit, as a negative value is valid.
        value = x_ + step;
    }
    d_.defaults.setReal(stored, value);
    d_.hub.refreshGeometry();
    // Has to follow the refresh, or the card would show the geometry from before the step.
    sync();
    d_.haptics.perform(platform::Haptic::alignment);
}

void FitCalibration::reset() {
    for (const char* key : {IslandFit::widthKey, IslandFit::heightKey, IslandFit::topKey, IslandFit::xKey})
        d_.defaults.remove(key);
    d_.hub.refreshGeometry();
    sync();
}

void FitCalibration::done() {
    // Each step is stored already, so nothing is written here. If the card was never shown there
    // is no window to dismiss.
    d_.hub.setFitting(false);
    if (panel_) panel_->dismiss();
    d_.hub.say("Fit saved", "Change it any time: menu bar > Where Tulo sits > Adjust fit…",
               "checkmark.circle.fill", std::nullopt, 3);
}

void FitCalibration::moveCard() {
    if (panel_) panel_->moveCard();
}
