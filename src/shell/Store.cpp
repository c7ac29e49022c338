#include "shell/Store.h"

#include "shell/StoreFile.h"
#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/PathExtension.h"
#include "base/Paths.h"
#include "base/QtScheduler.h"
#include "base/Text.h"

#include <QDir>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace {
// Far above any real tray (200 items), yet bounded so a damaged or hostile file cannot take
// all memory at start-up.
constexpr std::int64_t maxFileBytes = 256LL * 1024 * 1024;

bool samePath(const CaptureItem& a, const CaptureItem& b) {
    return a.path && b.path && *a.path == *b.path;
}
bool sameLink(const CaptureItem& a, const CaptureItem& b) {
    return a.link && b.link && *a.link == *b.link;
}
} // namespace

Store::Store(std::string dir, const base::Clock& clock, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), clock_(clock) {
    // Capture's own writes fail later, and say so, when this folder cannot be made.
    QDir().mkpath(QString::fromStdString(capturesDir()));
    load();
}

Store& Store::shared() {
    static Store* store = new Store(base::paths::dataDir(), base::QtScheduler::shared());
    return *store;
}

// A process killed while saving leaves its temporary file ("store.json.XXXXXX") behind; the
// real file is untouched then, so the leftover holds nothing that is not also elsewhere.
void Store::removeLeftovers() {
    std::error_code ec;
    const std::string prefix = std::string(fileName) + ".";
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        std::error_code ignored;
        if (e.is_regular_file(ignored)) std::filesystem::remove(e.path(), ignored);
    }
}

void Store::load() {
    removeLeftovers();
    const std::string path = filePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return; // nothing kept yet; the first change writes it
    const auto bytes = base::readFile(path, maxFileBytes);
    if (!bytes) {
        setAsideUnreadable("could not be read");
        return;
    }
    auto file = StoreFile::decode(*bytes);
    if (!file) {
        setAsideUnreadable("does not parse");
        return;
    }
    // Taken as they are: a file over the limit is cut by the next add, not here.
    items_ = std::move(file->items);
    workspaces_ = std::move(file->workspaces);
}

void Store::setAsideUnreadable(const char* why) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
    const std::string aside = base::setAside(filePath(), unreadablePrefix, seconds);
    if (!aside.empty()) {
        base::log(std::string("store.json ") + why + "; set aside as " + base::lastPathComponent(aside));
        return;
    }
    // Neither moved nor copied: writing now would destroy the only copy of the user's data.
    memoryOnly_ = true;
    base::log(std::string("store.json ") + why +
              " and could not be set aside; the tray and desks are kept in memory only until restart");
}

void Store::save() {
    if (memoryOnly_) return;
    if (base::writeAtomically(filePath(), StoreFile::encode(1, items_, workspaces_))) {
        saveFailing_ = false;
        return;
    }
    // Memory stays as it is and the next change tries again; say it once per run of failures.
    if (!saveFailing_) base::log("could not save store.json; will retry on the next change");
    saveFailing_ = true;
}

void Store::add(const std::vector<CaptureItem>& newItems) {
    for (const auto& fresh : newItems) {
        std::erase_if(items_,
                      [&](const CaptureItem& old) { return samePath(old, fresh) || sameLink(old, fresh); });
    }
    items_.insert(items_.begin(), newItems.begin(), newItems.end());
    if (items_.size() > itemLimit) items_.resize(itemLimit);
    emit itemsChanged();
    save();
}

void Store::remove(const std::string& id) {
    if (std::erase_if(items_, [&](const CaptureItem& i) { return i.id == id; }) > 0) emit itemsChanged();
    save();
}

void Store::file(const std::string& id, const std::optional<std::string>& workspaceID) {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const CaptureItem& i) { return i.id == id; });
    if (it == items_.end()) return;
    it->workspaceID = workspaceID;
    emit itemsChanged();
    save();
}

std::optional<CaptureItem> Store::item(const std::string& id) const {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const CaptureItem& i) { return i.id == id; });
    if (it == items_.end()) return std::nullopt;
    return *it;
}

std::vector<CaptureItem> Store::items(const std::string& workspaceID) const {
    std::vector<CaptureItem> out;
    for (const auto& i : items_)
        if (i.workspaceID && *i.workspaceID == workspaceID) out.push_back(i);
    return out;
}

void Store::upsert(const Workspace& desk) {
    const auto it = std::find_if(workspaces_.begin(), workspaces_.end(),
                                 [&](const Workspace& w) { return w.id == desk.id; });
    if (it != workspaces_.end())
        *it = desk;
    else
        workspaces_.insert(workspaces_.begin(), desk);
    emit workspacesChanged();
    save();
}

void Store::deleteWorkspace(const std::string& id) {
    if (std::erase_if(workspaces_, [&](const Workspace& w) { return w.id == id; }) > 0)
        emit workspacesChanged();
    bool unfiled = false;
    for (auto& i : items_) {
        if (i.workspaceID && *i.workspaceID == id) {
            i.workspaceID.reset();
            unfiled = true;
        }
    }
    if (unfiled) emit itemsChanged();
    save();
}

void Store::rename(const std::string& id, const std::string& name) {
    const auto it =
        std::find_if(workspaces_.begin(), workspaces_.end(), [&](const Workspace& w) { return w.id == id; });
    if (it == workspaces_.end()) return;
    it->name = name;
    emit workspacesChanged();
    save();
}

std::optional<Workspace> Store::workspaceNamed(const std::string& name) const {
    const std::string key = base::text::lower(base::text::trimSpacesAndTabs(name));
    for (const auto& w : workspaces_)
        if (base::text::lower(w.name) == key) return w;
    return std::nullopt;
}

std::optional<Workspace> Store::workspace(const std::optional<std::string>& id) const {
    if (!id) return std::nullopt;
    for (const auto& w : workspaces_)
        if (w.id == *id) return w;
    return std::nullopt;
}
