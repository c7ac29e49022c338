/*
 * Turns the store's saved desks into ready-made cards for a view and passes the view's actions on
 * to the store or the hub's desks service. Store signals rebuild the cards through refresh(),
 * while the hub's tick goes through refreshAges(), which rewrites just the age texts. Both emit
 * changed() only when a card differs, so a view isn't rebuilt for nothing. The store is needed for
 * any card to appear; the hub supplies the time and the service behind freezing, resuming,
 * updating and renaming.
 */
#include "island/DesksModel.h"

#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "shell/Fmt.h"
#include "shell/Icons.h"
#include "shell/Store.h"

#include <QVariantMap>
#include <algorithm>

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// The file count is left out at zero: 3 apps, 12 tabs and no files give "3 apps · 12 tabs", and 2
// files add " · 2 files".
std::string DesksModel::summary(std::size_t apps, std::size_t tabs, std::size_t files) {
    std::string s = std::to_string(apps) + " apps · " + std::to_string(tabs) + " tabs";
    if (files > 0) s += " · " + std::to_string(files) + " files";
    return s;
}

// Depends only on its arguments when the optional callbacks in Inputs are unset: ages then come
// from Fmt::ago with the given time, locale and zone, every app keeps its icon entry, and the file
// count is 0.
std::vector<DesksModel::Card> DesksModel::cards(const std::vector<Workspace>& desks, const Inputs& in) {
    std::vector<Card> out;
    out.reserve(desks.size());
    for (const Workspace& d : desks) {
        Card c;
        c.id = d.id;
        c.name = d.name;
        const auto saved = std::chrono::time_point_cast<base::WallClock::duration>(d.updatedAt);
        c.ago = in.ago ? in.ago(saved) : Fmt::ago(saved, in.now, in.locale, in.timeZone);
        // The limit applies before the icon check, so an app without an icon uses up its place: if
        // one of the first iconLimit apps has none, the card shows one icon fewer instead of
        // taking the next app. The summary still counts all apps.
        const std::size_t shown = std::min(d.apps.size(), iconLimit);
        for (std::size_t i = 0; i < shown; ++i)
            if (!in.hasIcon || in.hasIcon(d.apps[i].bundleID)) c.icons.push_back(d.apps[i].bundleID);
        c.summary = summary(d.apps.size(), d.tabs.size(), in.filed ? in.filed(d.id) : 0);
        c.updateTooltip = "Save what's open now into " + d.name;
        out.push_back(std::move(c));
    }
    return out;
}

DesksModel::DesksModel(QObject* parent) : QObject(parent) {}

DesksModel::DesksModel(Hub& hub, Store& store, QObject* parent) : QObject(parent) {
    // Each attach refreshes, so the first pass dates the cards by the wall clock and the second by
    // the hub's tick.
    attachStore(&store);
    attachHub(&hub);
}

DesksModel::~DesksModel() = default;

QObject* DesksModel::hubObject() const {
    return hub_.data();
}

void DesksModel::setHubObject(QObject* hub) {
    auto* h = qobject_cast<Hub*>(hub);
    if (h == hub_.data()) return;
    attachHub(h);
    emit hubChanged();
}

QObject* DesksModel::storeObject() const {
    return store_.data();
}

void DesksModel::setStoreObject(QObject* store) {
    // Null or an object of another type detaches the store, and the refresh then empties the list.
    auto* s = qobject_cast<Store*>(store);
    if (s == store_.data()) return;
    attachStore(s);
    emit storeChanged();
}

void DesksModel::componentComplete() {
    // A view that names no store shows the app's.
    if (!store_) attachStore(&Store::shared());
}

void DesksModel::attachHub(Hub* hub) {
    if (hub_) disconnect(hub_.data(), nullptr, this, nullptr);
    hub_ = hub;
    // The ages move on with the tick.
    if (hub_) connect(hub_.data(), &Hub::tickChanged, this, &DesksModel::refreshAges);
    // Needed even when the hub goes away, because now() changes its source with it.
    refresh();
}

void DesksModel::attachStore(Store* store) {
    if (store_) disconnect(store_.data(), nullptr, this, nullptr);
    store_ = store;
    if (store_) {
        connect(store_.data(), &Store::workspacesChanged, this, &DesksModel::refresh);
        // Filing and unfiling items changes the counts line.
        connect(store_.data(), &Store::itemsChanged, this, &DesksModel::refresh);
    }
    refresh();
}

void DesksModel::refresh() {
    std::vector<Card> next;
    if (store_) {
        const Store* store = store_.data();
        Inputs in;
        // The callbacks capture the store and this object by pointer; that holds because cards()
        // runs them before refresh() returns.
        in.filed = [store](const std::string& id) { return store->items(id).size(); };
        in.hasIcon = [](const std::string& bundleID) { return Icons::app(bundleID).has_value(); };
        // Read once, so all cards of one pass are dated against the same moment.
        in.now = now();
        in.ago = [this, now = in.now](base::WallTime date) { return ago(date, now); };
        next = cards(store->workspaces(), in);
    }
    if (next == cards_) return;
    cards_ = std::move(next);
    ++changes_;
    emit changed();
}

// With a hub, ages are measured at its last tick, so a rebuild between two ticks shows the same
// ages as the tick did.
base::WallTime DesksModel::now() const {
    return hub_ ? hub_->tick() : base::WallClock::now();
}

// Texts under 24 hours old are made anew each time, and so are those of dates in the future, whose
// difference is negative. Older ones are cached by the date in whole seconds and returned whatever
// `now` is, which relies on Fmt::ago giving a fixed text for such dates.
std::string DesksModel::ago(base::WallTime date, base::WallTime now) {
    if (now - date < std::chrono::hours(24)) return Fmt::ago(date, now);
    const auto key = std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    if (const auto it = dates_.find(key); it != dates_.end()) return it->second;
    // Keeps the cache bounded: once it holds more than 1000 dates, the next unknown one empties it
    // and starts over.
    if (dates_.size() > 1000) dates_.clear();
    return dates_[key] = Fmt::ago(date, now);
}

// The cheap path for the tick: no icon lookups and no file counts. It pairs desks and cards by
// position, so a different count or id hands over to a full refresh().
void DesksModel::refreshAges() {
    if (!store_) return;
    const std::vector<Workspace>& desks = store_->workspaces();
    if (desks.size() != cards_.size()) return refresh();
    const base::WallTime at = now();
    bool moved = false;
    for (std::size_t i = 0; i < desks.size(); ++i) {
        // Ages already changed in this loop are not lost without a signal: the differing id makes
        // refresh() find a difference, replace the cards and emit.
        if (desks[i].id != cards_[i].id) return refresh();
        std::string next =
            ago(std::chrono::time_point_cast<base::WallClock::duration>(desks[i].updatedAt), at);
        if (next == cards_[i].ago) continue;
        cards_[i].ago = std::move(next);
        moved = true;
    }
    if (!moved) return;
    ++changes_;
    emit changed();
}

// Builds a new list at each read. The icons are bundle ids, which a view turns into images through
// icon().
QVariantList DesksModel::cardsValue() const {
    QVariantList list;
    for (const Card& c : cards_) {
        QVariantMap m;
        m[QStringLiteral("id")] = qs(c.id);
        m[QStringLiteral("name")] = qs(c.name);
        m[QStringLiteral("ago")] = qs(c.ago);
        QStringList icons;
        for (const auto& b : c.icons)
            icons.push_back(qs(b));
        m[QStringLiteral("icons")] = icons;
        m[QStringLiteral("summary")] = qs(c.summary);
        m[QStringLiteral("updateTooltip")] = qs(c.updateTooltip);
        list.push_back(m);
    }
    return list;
}

QString DesksModel::freezeTitle() {
    return QStringLiteral("Freeze this desk");
}

QString DesksModel::freezeNote() {
    return QStringLiteral(
        "Saves your open apps, window spots and browser tabs. Resume brings them back. ⌃⌥Z");
}

QString DesksModel::emptyText() {
    return QStringLiteral(
        "No desks yet. Set up your windows for one kind of work, like University or Build, then freeze it.");
}

QVariantList DesksModel::menu() {
    QVariantList rows;
    // The ids must match those that choose() compares with.
    for (const auto& [id, text] : {std::pair{"rename", "Rename…"}, std::pair{"delete", "Delete"}}) {
        QVariantMap m;
        m[QStringLiteral("id")] = QString::fromUtf8(id);
        m[QStringLiteral("text")] = QString::fromUtf8(text);
        rows.push_back(m);
    }
    return rows;
}

// Returns a copy, so the actions below work on the desk as it was when they were called. Without a
// store the result is empty and they do nothing.
std::optional<Workspace> DesksModel::desk(const QString& id) const {
    if (!store_) return std::nullopt;
    return store_->workspace(id.toStdString());
}

void DesksModel::freeze() {
    if (hub_) hub_->neighbours().desks.freezePrompt();
}

void DesksModel::resume(const QString& id) {
    if (!hub_) return;
    if (const auto d = desk(id)) hub_->neighbours().desks.restore(*d, std::nullopt, false);
}

// Freezes under the name the desk already has, where freeze() above goes through a prompt.
void DesksModel::update(const QString& id) {
    if (!hub_) return;
    if (const auto d = desk(id)) hub_->neighbours().desks.freeze(d->name, *d);
}

void DesksModel::rename(const QString& id) {
    if (!hub_) return;
    if (const auto d = desk(id)) hub_->neighbours().desks.renamePrompt(*d);
}

// Goes straight to the store, so unlike the other actions it works without a hub.
void DesksModel::remove(const QString& id) {
    // No question first: the desk's tray items are only taken off it, never deleted.
    if (store_ && desk(id)) store_->deleteWorkspace(id.toStdString());
}

// A row id that is neither of the two is ignored.
void DesksModel::choose(const QString& id, const QString& row) {
    if (row == QLatin1String("rename"))
        rename(id);
    else if (row == QLatin1String("delete"))
        remove(id);
}

// An app without an icon gives a null image.
QImage DesksModel::icon(const QString& bundleID) const {
    return Icons::app(bundleID.toStdString()).value_or(QImage());
}
