/*
 * Keeps a snapshot of the hub's recipe menu for the view and passes clicks back to the hub.
 * Attaching a hub connects its signals to refresh, which builds a new set of values, compares it
 * with the held one and emits changed once if anything differs. The view's getters read that
 * snapshot and not the hub, so tiles, lit tile and hint belong together.
 */
#include "island/RecipeMenuModel.h"

#include "island/Hub.h"
#include "island/SpringCurve.h"
#include "shell/Recipe.h"

#include <QVariantMap>
#include <algorithm>

namespace {
using LitSpring = SpringCurve<RecipeMenuModel::litResponse, RecipeMenuModel::litDamping>;
} // namespace

RecipeMenuModel::RecipeMenuModel(QObject* parent) : QObject(parent) {}

RecipeMenuModel::RecipeMenuModel(Hub& hub, QObject* parent) : QObject(parent) {
    attach(&hub);
}

QObject* RecipeMenuModel::hubObject() const {
    return hub_.data();
}

void RecipeMenuModel::setHubObject(QObject* hub) {
    // An object of another type casts to null and is treated as no hub.
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void RecipeMenuModel::attach(Hub* hub) {
    // Without this the former hub would go on triggering refreshes.
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        for (auto signal : {&Hub::configChanged, &Hub::recipeHoverChanged, &Hub::recipesByHoldChanged,
                            &Hub::geometryChanged})
            connect(hub_.data(), signal, this, &RecipeMenuModel::refresh);
    }
    // Needed without a hub too: the values then fall back to their defaults, with no tiles and
    // none lit.
    refresh();
}

void RecipeMenuModel::refresh() {
    Values next;
    if (hub_) {
        for (const Recipe& r : hub_->menuRecipes())
            next.tiles.push_back({r.name, r.symbol});
        next.byHold = hub_->recipesByHold();
        // The hub sets the finger's tile only in hold mode; a stale one never lights a click strip.
        const auto hover = hub_->recipeHover();
        // The index is checked against the tiles just read: with three tiles 0 to 2 can light,
        // while 3 leaves lit at -1.
        if (next.byHold && hover && *hover >= 0 && static_cast<std::size_t>(*hover) < next.tiles.size())
            next.lit = *hover;
        // A cut 32 high gives 28; one of 3 gives 0 and not a negative height.
        next.spacerHeight = std::max(0.0, hub_->geometry().cut.height - 4);
    }
    if (next == v_) return;
    v_ = std::move(next);
    emit changed();
}

QVariantList RecipeMenuModel::tilesValue() const {
    QVariantList list;
    for (const Tile& t : v_.tiles) {
        QVariantMap m;
        m[QStringLiteral("name")] = QString::fromStdString(t.name);
        m[QStringLiteral("symbol")] = QString::fromStdString(t.symbol);
        list.push_back(m);
    }
    return list;
}

QString RecipeMenuModel::hint() const {
    return v_.byHold ? QStringLiteral("Slide to one and let go. Let go anywhere else to cancel.")
                     : QStringLiteral("Pick one, or press Esc.");
}

QString RecipeMenuModel::emptyText() {
    return QStringLiteral("No recipes yet. Make one in Tulo Studio.");
}

QEasingCurve RecipeMenuModel::litEasing() {
    return LitSpring::curve();
}

int RecipeMenuModel::litDuration() {
    return LitSpring::milliseconds();
}

void RecipeMenuModel::run(int index) {
    // Hold mode picks by letting go of the press, never by a click on a tile.
    if (hub_ && !v_.byHold) hub_->runRecipe(index);
}
