/*
 * Turns the state of the hub and the store into the tray's chips and tiles, and carries out what
 * the user does with them. refresh gathers the inputs, compute derives a plain value from them,
 * and a value that differs from the last one is stored, pushed to the tile list and announced with
 * changed. Actions come back with a tile's key: the path for an arrival, the id for a stored item.
 * Opening and dragging look among the arrivals first, then in the store, and a key found in
 * neither does nothing.
 */
#include "island/TrayModel.h"

#include "base/PathExtension.h"
#include "base/Text.h"
#include "island/FileReveal.h"
#include "island/Hub.h"
#include "island/ItemDrag.h"
#include "island/services/Neighbours.h"
#include "shell/Clipboard.h"
#include "shell/Store.h"

#include <QDesktopServices>
#include <QMenu>
#include <QVariantMap>
#include <algorithm>
#include <filesystem>

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Names and titles come from outside (file names, pages, the user's texts): a line break
// would make a two-line title.
std::string oneLine(std::string s) {
    // Each character is replaced one for one, so "a\r\nb" gets two spaces. Going byte by byte is
    // fine for UTF-8, where the bytes of a multi-byte character are all 0x80 or above.
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s;
}

// Gives what follows the last slash: "/a/b.png" becomes "b.png", a path without a slash stays
// whole, and "/a/" gives an empty string.
std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool onDisk(const CaptureItem& item) {
    return item.exists();
}

Opener::Deps desktopDeps() {
    return Opener::Deps{[](const QUrl& url) { QDesktopServices::openUrl(url); },
                        [](const std::string& text) { Clipboard::copy(text); },
                        [](const std::string& path) { FileReveal::shared().reveal(path); }};
}

} // namespace

// ---- the rules ----

TrayModel::Values TrayModel::compute(const Inputs& in) {
    Values v;
    v.allOn = !in.filter.has_value();
    // The filter may name a desk beyond chipLimit; then no chip is on and allOn is false as well.
    for (std::size_t i = 0; i < in.desks.size() && i < chipLimit; ++i)
        v.chips.push_back({in.desks[i].id, oneLine(in.desks[i].name), in.filter == in.desks[i].id});

    std::vector<const CaptureItem*> listed;
    for (const CaptureItem& item : in.items)
        if (!in.filter || item.workspaceID == in.filter) listed.push_back(&item);

    if (listed.empty() && in.arrivals.empty()) {
        v.content = in.clipsEmpty ? Content::intro : Content::hint;
        return v;
    }
    v.content = Content::tiles;
    // Arrivals stand before the stored items, and only while no filter is set.
    if (!in.filter) {
        for (std::size_t i = 0; i < in.arrivals.size() && i < arrivalLimit; ++i) {
            const services::Arrival& a = in.arrivals[i];
            const CaptureItem item = arrivalItem(a);
            Tile t;
            // The path serves as the key, which is what arrival() searches by when the tile is
            // opened, dragged or kept.
            t.key = a.path;
            t.arrival = true;
            t.screenshot = a.isScreenshot;
            t.title = oneLine(item.title);
            t.symbol = item.symbol();
            t.path = a.path;
            t.image = item.isImage();
            v.tiles.push_back(std::move(t));
        }
    }
    // Inputs without a check of their own fall back to the disk. The conditional yields a
    // temporary, and binding it to the reference keeps it alive to the end of the function.
    const auto& exists = in.exists ? in.exists : std::function<bool(const CaptureItem&)>(onDisk);
    for (const CaptureItem* item : listed) {
        Tile t;
        t.key = item->id;
        t.title = oneLine(item->title);
        t.symbol = item->symbol();
        t.exists = exists(*item);
        // The desk's name takes precedence, even for a file that is gone; t.exists still records
        // that. A workspaceID that matches no desk falls through to the file's or the item's own
        // subtitle.
        if (const auto desk = std::find_if(in.desks.begin(), in.desks.end(),
                                           [&](const Workspace& w) { return item->workspaceID == w.id; });
            desk != in.desks.end()) {
            t.subtitle = oneLine(desk->name);
        } else if (item->kind == CaptureItem::Kind::file && item->path) {
            // The item's own subtitle, with the answer about the file asked above.
            t.subtitle = t.exists ? base::text::upper(base::pathExtension(*item->path)) : "Moved or deleted";
        } else {
            t.subtitle = oneLine(item->subtitle());
        }
        t.textual = item->kind == CaptureItem::Kind::text;
        // Only text items carry a preview, bounded by previewLimit; one without a text gets an
        // empty preview.
        if (t.textual) t.text = base::text::graphemePrefix(item->text.value_or(""), previewLimit);
        if (item->path) t.path = *item->path;
        t.image = item->isImage();
        v.tiles.push_back(std::move(t));
    }
    return v;
}

// The row ids are the strings choose() compares with, so a new row here needs a branch there. Rows
// that depend on a file address or on the kind of item are left out when they don't apply, not
// disabled.
std::vector<MenuRow> TrayModel::itemMenu(const CaptureItem& item, const std::vector<Workspace>& desks) {
    std::vector<MenuRow> rows{MenuRow::entry("open", "Open"), MenuRow::entry("copy", "Copy")};
    if (item.fileURL()) rows.push_back(MenuRow::entry("reveal", "Show in Finder"));
    if (item.isImage() || item.isPDF()) rows.push_back(MenuRow::entry("read", "Read text"));
    std::vector<MenuRow> under{MenuRow::entry("file:", "Nothing")};
    // Every desk is offered here, including those beyond the chipLimit of the chip row.
    for (const Workspace& desk : desks)
        under.push_back(MenuRow::entry("file:" + desk.id, desk.name));
    rows.push_back(MenuRow::submenu("File under", std::move(under)));
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::entry("remove", "Remove from tray"));
    return rows;
}

// Wraps an arrival as a file item without adding it to the store, so that compute gets its title,
// symbol and image test from the same type as for stored items.
CaptureItem TrayModel::arrivalItem(const services::Arrival& arrival) {
    CaptureItem item;
    item.id = arrival.path;
    item.kind = CaptureItem::Kind::file;
    item.title = lastComponent(arrival.path);
    item.path = arrival.path;
    item.createdAt = isodate::from(arrival.at);
    return item;
}

// ---- the tile row as a list model ----

class TrayModel::Tiles final : public QAbstractListModel {
public:
    // The values start above Qt::UserRole, clear of Qt's built-in roles. A new role needs a case
    // in data() and a name in roleNames(), or QML cannot read it.
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ArrivalRole,
        TitleRole,
        SubtitleRole,
        SymbolRole,
        TextRole,
        TextualRole,
        PathRole,
        ImageRole,
        ExistsRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent is a row of this flat list, and rows have no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
        const Tile& t = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case KeyRole:
            return qs(t.key);
        case ArrivalRole:
            return t.arrival;
        case TitleRole:
            return qs(t.title);
        case SubtitleRole:
            return qs(t.subtitle);
        case SymbolRole:
            return qs(t.symbol);
        case TextRole:
            return qs(t.text);
        case TextualRole:
            return t.textual;
        case PathRole:
            return qs(t.path);
        case ImageRole:
            return t.image;
        case ExistsRole:
            return t.exists;
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{KeyRole, "key"},           {ArrivalRole, "arrival"}, {TitleRole, "title"},
                {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"},   {TextRole, "text"},
                {TextualRole, "textual"},   {PathRole, "path"},       {ImageRole, "image"},
                {ExistsRole, "exists"}};
    }

    // Rows keep their delegates while the keys stay in place; only changed rows are redrawn.
    void set(const std::vector<Tile>& next) {
        // The sizes are compared first because std::equal with three iterators would read past the
        // end of a shorter rows_. An added, removed or moved tile makes this false and leads to a
        // full reset.
        const bool sameKeys = next.size() == rows_.size() &&
                              std::equal(next.begin(), next.end(), rows_.begin(),
                                         [](const Tile& a, const Tile& b) { return a.key == b.key; });
        if (!sameKeys) {
            beginResetModel();
            // The rows must change between the two calls, since views drop what they know of the
            // model at the first and read it anew at the second.
            rows_ = next;
            endResetModel();
            return;
        }
        // With the same keys in the same order, a tile is compared as a whole: if one of three has
        // a new title, one dataChanged goes out, for that row. It names no roles, so the view
        // treats all of them as changed.
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (next[i] == rows_[i]) continue;
            rows_[i] = next[i];
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at);
        }
    }

private:
    std::vector<Tile> rows_;
};

// ---- the model ----

TrayModel::TrayModel(QObject* parent)
    : StoreViewModel(parent), opener_(desktopDeps()),
      reveal_([](const std::string& path) { FileReveal::shared().reveal(path); }), tiles_(new Tiles(this)) {}

TrayModel::TrayModel(Hub& hub, Store& store, const Opener::Deps& desktop, QObject* parent)
    : StoreViewModel(parent), opener_(desktop), reveal_(desktop.reveal), tiles_(new Tiles(this)) {
    // Comes last because bind ends in a refresh, which already writes to tiles_.
    bind(hub, store);
}

TrayModel::~TrayModel() {
    // The deletion waits for the event loop, so a model destroyed from within the menu's own
    // handler does not delete the menu under a running call.
    if (menu_) menu_->deleteLater();
}

void TrayModel::watch(Hub& hub) {
    // The tick matters even when the store is unchanged: compute asks again whether the files
    // exist, so a file deleted on disk shows up. Both signals must have the same type to share
    // this list.
    for (auto signal : {&Hub::trayFilterChanged, &Hub::tickChanged})
        connect(&hub, signal, this, &TrayModel::refresh);
}

void TrayModel::refresh() {
    if (!hub_ || !complete_) return;
    Store& store = this->store();
    const services::Neighbours& n = hub_->neighbours();
    // Kept as a member because the actions later look up a tile's key in it.
    arrivals_ = n.arrivals.recentArrivals();
    Values next = compute(
        Inputs{store.items(), store.workspaces(), arrivals_, n.clips.empty(), hub_->trayFilter(), {}});
    // Ends a refresh that changed nothing, so a tick alone does not make the view redraw.
    if (next == v_) return;
    v_ = std::move(next);
    // v_ is already new and the rows are updated before changed goes out, so a handler sees chips,
    // content and tiles that belong together.
    tiles_->set(v_.tiles);
    ++changes_;
    emit changed();
}

QVariantList TrayModel::chipsValue() const {
    QVariantList out;
    for (const Chip& c : v_.chips)
        out.push_back(QVariantMap{{"id", qs(c.id)}, {"title", qs(c.title)}, {"on", c.on}});
    return out;
}

QAbstractListModel* TrayModel::tiles() const {
    return tiles_;
}

QString TrayModel::captureTooltip() {
    return QStringLiteral("Save the page you're on, or what's on your clipboard (⌃⌥C)");
}

QString TrayModel::tileTooltip() {
    return QStringLiteral("Drag it anywhere. Click to open. Right-click for more.");
}

std::optional<CaptureItem> TrayModel::item(const std::string& id) {
    return store().item(id);
}

// Returns a copy, which stays valid if an action sets off a refresh that replaces arrivals_.
std::optional<services::Arrival> TrayModel::arrival(const std::string& path) const {
    for (const services::Arrival& a : arrivals_)
        if (a.path == path) return a;
    return std::nullopt;
}

void TrayModel::showAll() {
    if (hub_) hub_->setTrayFilter(std::nullopt);
}

// The id is not checked against the desks; with one that no item is filed under, no stored items
// are listed.
void TrayModel::showDesk(const QString& id) {
    if (hub_) hub_->setTrayFilter(id.toStdString());
}

void TrayModel::captureNow() {
    if (hub_) hub_->neighbours().capture.captureNow();
}

void TrayModel::openTile(const QString& key) {
    if (!hub_) return;
    // Arrivals are opened by path through opener_, stored items by the capture service, which gets
    // the whole item.
    if (const auto a = arrival(key.toStdString())) {
        opener_.openFile(a->path); // a file that is gone: nothing happens
    } else if (const auto it = item(key.toStdString())) {
        hub_->neighbours().capture.open(*it);
    }
}

void TrayModel::dragTile(const QString& key) {
    if (!hub_) return;
    if (const auto a = arrival(key.toStdString())) {
        itemdrag::start(this, itemdrag::arrivalMime(a->path));
    } else if (const auto it = item(key.toStdString())) {
        // Only dragging a stored item touches the mood; an arrival's drag leaves it alone.
        hub_->feel(Mood::happy, 1.0);
        itemdrag::start(this, hub_->neighbours().capture.provider(*it));
    }
}

void TrayModel::keepArrival(const QString& key) {
    if (!hub_) return;
    // An arrival not flagged as a screenshot is labelled "Downloads", whatever folder it is in.
    if (const auto a = arrival(key.toStdString()))
        hub_->neighbours().capture.keep({a->path}, a->isScreenshot ? "Screenshot" : "Downloads");
}

void TrayModel::showMenu(const QString& key) {
    // Only the store is asked, so a key it does not know, such as the path of an arrival not kept
    // there, opens no menu.
    const auto it = item(key.toStdString());
    if (!it) return;
    // The earlier menu is closed before menu_ is overwritten, as the model holds just one.
    if (menu_) menu_->close();
    // The choice can come after the model is gone, so the callback checks a guarded pointer. It
    // holds the id by value because the item found here is local to this call.
    QPointer<TrayModel> self = this;
    menu_ =
        PopupMenu::show(itemMenu(*it, store().workspaces()), [self, id = it->id](const std::string& choice) {
            if (self) self->choose(id, choice);
        });
}

QMenu* TrayModel::menu() const {
    return menu_.data();
}

void TrayModel::choose(const std::string& itemId, const std::string& choice) {
    // Looked up again: the item may have changed or gone while the menu was open.
    const auto it = item(itemId);
    if (!it || !hub_) return;
    const services::Neighbours& n = hub_->neighbours();
    if (choice == "open") {
        n.capture.open(*it);
    } else if (choice == "copy") {
        n.capture.copy(*it);
    } else if (choice == "reveal") {
        if (it->path && reveal_) reveal_(*it->path);
    } else if (choice == "read") {
        n.lens.read(*it);
    } else if (choice == "remove") {
        store().remove(it->id);
    } else if (choice.starts_with("file:")) {
        // Five is the length of "file:". The choice "file:d1" files the item under "d1", while a
        // bare "file:", the row "Nothing", leaves an empty string, which is passed on as no desk.
        const std::string desk = choice.substr(5);
        store().file(it->id, desk.empty() ? std::nullopt : std::optional<std::string>(desk));
    }
}
