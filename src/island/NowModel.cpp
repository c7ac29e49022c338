/*
 * Gathers what the hub, its configuration and its neighbouring services hold into one Values
 * snapshot, and publishes it only when it differs from the last. Signals from the hub lead to
 * refresh(), which builds the snapshot, compares it with v_ and emits a single changed() for all
 * the properties. The list getters turn the stored rows into maps for QML, and calls from the
 * views go back by index or id. The callbacks stay outside the snapshot, in runnable_ or with the
 * hub, since a std::function cannot be compared.
 */
#include "island/NowModel.h"

#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "shell/Recipe.h"

#include <QColor>
#include <QVariantMap>

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

NowModel::NowModel(QObject* parent) : QObject(parent) {}

NowModel::NowModel(Hub& hub, QObject* parent) : QObject(parent) {
    attach(&hub);
}

QObject* NowModel::hubObject() const {
    return hub_.data();
}

void NowModel::setHubObject(QObject* hub) {
    // An object of another type casts to null here, which detaches the model just as passing null
    // does.
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attach(h);
    emit hubChanged();
}

void NowModel::attach(Hub* hub) {
    // Cuts every connection from the old hub to this model; otherwise a replaced hub that is still
    // alive would go on triggering refreshes.
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    if (hub_) {
        // The services behind the rows publish nothing: the tick is what brings their changes.
        for (auto signal : {&Hub::configChanged, &Hub::livesChanged, &Hub::tickChanged, &Hub::phaseChanged})
            connect(hub_.data(), signal, this, &NowModel::refresh);
    }
    refresh();
}

void NowModel::refresh() {
    if (!hub_) return;
    const Hub& hub = *hub_;
    const services::Neighbours& n = hub.neighbours();
    const TuloConfig& config = hub.config();
    Values next;

    const std::string app = n.context.appName();
    next.header = app.empty() ? std::string("For any app") : "For " + app;
    next.trusted = n.context.trusted();
    std::optional<QImage> icon = n.context.icon();
    // The key stands in for the pixels when snapshots are compared. Copies of one QImage share it,
    // so an unchanged icon costs no pixel comparison, while a null image leaves the key empty and
    // hasIcon() false.
    if (icon && !icon->isNull()) next.iconKey = icon->cacheKey();
    std::vector<services::ContextAction> actions = n.context.actions();
    next.actions.reserve(actions.size());
    for (const auto& a : actions)
        next.actions.push_back({a.id, a.label, a.symbol, a.primary});

    next.showBuddy = config.buddy && n.buddy.isAdopted();
    next.showCrew = n.crew.hasBoards();
    next.showAgents = config.agents;
    next.showMusic = config.music && n.music.hasTrack();

    const LiveList lives = hub.lives();
    // Taken from the full list, before the chips are cut to chipLimit: with six live items the row
    // shows and next.chips holds the first four.
    next.showLive = !lives.empty();
    for (const LiveItem& l : lives) {
        if (next.chips.size() == chipLimit) break;
        // Only whether a tap or stop exists goes into the chip. The callbacks themselves are
        // looked up again by id in tapLive() and stopLive().
        next.chips.push_back({l.id, l.symbol, l.text, l.detail, l.tint, l.progress, l.pulse,
                              static_cast<bool>(l.tap), static_cast<bool>(l.stop)});
    }

    const std::vector<Recipe> menu = hub.menuRecipes();
    next.pills.reserve(menu.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const Recipe& r = menu[i];
        // Hints count from 1 while i counts from 0: the pill at i = 0 gets "⌃⌥1", the one at i = 3
        // gets "⌃⌥4", and from i = 4 on the hint is empty.
        next.pills.push_back({r.name, r.symbol,
                              i < hintedPills ? "⌃⌥" + std::to_string(i + 1) : std::string(),
                              n.recipes.describe(r)});
    }

    // The actions' runs are the ones of this evaluation even when what they show is unchanged.
    runnable_ = std::move(actions);
    if (next == v_) return;
    v_ = std::move(next);
    // iconKey is set only from an icon that exists and is not null, so the dereference holds. When
    // the snapshots are equal the early return keeps icon_, which still matches the unchanged key.
    icon_ = v_.iconKey ? *icon : QImage();
    // Counted before the signal, so a handler of changed() already reads the new number.
    ++changes_;
    emit changed();
}

QVariantList NowModel::actionsValue() const {
    QVariantList list;
    for (const auto& a : v_.actions) {
        QVariantMap m;
        m[QStringLiteral("id")] = qs(a.id);
        m[QStringLiteral("label")] = qs(a.label);
        m[QStringLiteral("symbol")] = qs(a.symbol);
        m[QStringLiteral("primary")] = a.primary;
        list.push_back(m);
    }
    return list;
}

QVariantList NowModel::chipsValue() const {
    QVariantList list;
    for (const auto& c : v_.chips) {
        // The keys of the hub's live items, so the live icon reads a chip as it reads those.
        QVariantMap m;
        m[QStringLiteral("id")] = qs(c.id);
        m[QStringLiteral("symbol")] = qs(c.symbol);
        m[QStringLiteral("tint")] = toQColor(c.tint);
        m[QStringLiteral("text")] = qs(c.text);
        m[QStringLiteral("detail")] = qs(c.detail);
        // Without progress the value is an invalid QVariant, which QML sees as undefined, so a
        // view can tell "no progress" from a progress of 0.
        m[QStringLiteral("progress")] = c.progress ? QVariant(*c.progress) : QVariant();
        m[QStringLiteral("pulse")] = c.pulse;
        m[QStringLiteral("tappable")] = c.tappable;
        m[QStringLiteral("stoppable")] = c.stoppable;
        list.push_back(m);
    }
    return list;
}

QVariantList NowModel::pillsValue() const {
    QVariantList list;
    for (const auto& p : v_.pills) {
        QVariantMap m;
        m[QStringLiteral("name")] = qs(p.name);
        m[QStringLiteral("symbol")] = qs(p.symbol);
        m[QStringLiteral("hint")] = qs(p.hint);
        m[QStringLiteral("tooltip")] = qs(p.tooltip);
        list.push_back(m);
    }
    return list;
}

QString NowModel::emptyLiveText() {
    return QStringLiteral(
        "Nothing right now. Timers, downloads and <tt>tulo run</tt> commands show up here.");
}

// The index counts in runnable_, which refresh() fills in the same order as the rows in
// v_.actions. A negative index or one past the end does nothing.
void NowModel::runAction(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= runnable_.size()) return;
    // A copy: the action may change the front app and so this list.
    Action run = runnable_[static_cast<std::size_t>(index)].run;
    if (run) run();
}

void NowModel::askForAccess() {
    if (hub_) hub_->neighbours().keys.askForAccess();
}

// Looks in the hub's current list rather than in the chips, so an item that has gone is ignored.
// Of several items with the same id, the first that has a tap wins.
void NowModel::tapLive(const QString& id) {
    if (!hub_) return;
    const std::string want = id.toStdString();
    for (const LiveItem& l : hub_->lives())
        if (l.id == want && l.tap) {
            // Copied so that the callback outlives its item if tapping removes it; the return then
            // leaves the loop without touching the list again.
            Action tap = l.tap;
            tap();
            return;
        }
}

// Works as tapLive() does, but matches only items that can be stopped.
void NowModel::stopLive(const QString& id) {
    if (!hub_) return;
    const std::string want = id.toStdString();
    for (const LiveItem& l : hub_->lives())
        if (l.id == want && l.stop) {
            Action stop = l.stop;
            stop();
            return;
        }
}

void NowModel::runRecipe(int index) {
    if (hub_) hub_->runRecipe(index);
}
