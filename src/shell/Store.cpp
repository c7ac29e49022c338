#include "shell/Store.h"

#include "base/AtomicFile.h"
#include "base/Log.h"
#include "base/PathExtension.h"
#include "base/Paths.h"
#include "base/QtScheduler.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "shell/StoreFile.h"

#include <algorithm>
#include <chrono>

namespace {

// A full tray of items at their bound, with room left for the desks.
static_assert(Store::itemLimit * Store::Limits{}.itemBytes * 5 / 4 <=
              static_cast<std::size_t>(Store::Limits{}.fileBytes));

bool samePath(const CaptureItem& a, const CaptureItem& b) {
    return a.path && b.path && *a.path == *b.path;
}
bool sameLink(const CaptureItem& a, const CaptureItem& b) {
    return a.link && b.link && *a.link == *b.link;
}

std::function<void()>& sharedSaveFailed() {
    static std::function<void()> tell;
    return tell;
}

} // namespace

Store::Store(std::string dir, const base::Clock& clock, QObject* parent)
    : Store(std::move(dir), clock, {}, parent) {}

Store::Store(std::string dir, const base::Clock& clock, Limits limits, QObject* parent)
    : QObject(parent), dir_(std::move(dir)), clock_(clock), limits_(limits) {
    // The tray's files are the user's own: private from the start, not only after a save.
    // Capture's own writes fail later, and say so, when this folder cannot be made.
    base::makePrivateDirs(capturesDir());
    load();
}

Store& Store::shared() {
    static Store* store = [] {
        auto* s = new Store(base::paths::dataDir(), base::QtScheduler::shared());
        QObject::connect(s, &Store::saveFailed, [] {
            if (const auto& tell = sharedSaveFailed()) tell();
        });
        return s;
    }();
    return *store;
}

void Store::setSharedSaveFailed(std::function<void()> tell) {
    sharedSaveFailed() = std::move(tell);
}

std::int64_t Store::unixSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
}

void Store::load() {
    // A process killed while saving leaves its temporary file behind; the real file is
    // untouched then, so the leftover holds nothing that is not also elsewhere.
    base::removeWriteLeftovers(filePath());
    auto read = base::RegularFile::read(filePath(), static_cast<std::size_t>(limits_.fileBytes));
    switch (read.status) {
    case base::RegularFile::Status::missing:
        return; // nothing kept yet; the first change writes it
    case base::RegularFile::Status::notRegular:
        // Not ours to move or replace (a FIFO, a folder, a device): leave it be.
        memoryOnly_ = true;
        base::log(
            "store.json is not a regular file; the tray and desks are kept in memory only until restart");
        return;
    case base::RegularFile::Status::tooLarge:
        setAsideUnreadable("is too large");
        return;
    case base::RegularFile::Status::failed:
        setAsideUnreadable("could not be read");
        return;
    case base::RegularFile::Status::ok:
        break;
    }
    auto file = StoreFile::decode(read.bytes);
    if (!file) {
        setAsideUnreadable("does not parse");
        return;
    }
    if (file->schemaVersion > schemaVersion) {
        newerOnDisk_ = true;
        base::log("store.json is of the later version " + std::to_string(file->schemaVersion) +
                  "; it is copied aside before the first change rewrites it");
    }
    // Taken as they are: a file over the limit is cut by the next add, not here.
    items_ = std::move(file->items);
    workspaces_ = std::move(file->workspaces);
}

void Store::setAsideUnreadable(const char* why) {
    const std::string aside = base::setAside(filePath(), unreadablePrefix, unixSeconds());
    if (!aside.empty()) {
        base::log(std::string("store.json ") + why + "; set aside as " + base::lastPathComponent(aside));
        return;
    }
    // Neither moved nor copied: writing now would destroy the only copy of the user's data.
    memoryOnly_ = true;
    base::log(std::string("store.json ") + why +
              " and could not be set aside; the tray and desks are kept in memory only until restart");
}

bool Store::fits(const CaptureItem& item) const {
    std::size_t raw = item.id.size() + item.title.size();
    for (const auto* member : {&item.path, &item.link, &item.text, &item.workspaceID, &item.source})
        if (*member) raw += (*member)->size();
    // The record is never shorter than its texts: most of what is too large is told without
    // writing it out.
    return raw <= limits_.itemBytes && item.toJson().size() <= limits_.itemBytes;
}

void Store::save() {
    if (memoryOnly_) return;
    if (newerOnDisk_) {
        const std::string copy = base::copyAside(filePath(), unreadablePrefix, unixSeconds());
        if (copy.empty()) {
            memoryOnly_ = true;
            base::log(
                "store.json of a later version could not be copied aside; the tray and desks are kept in "
                "memory only until restart");
            return;
        }
        newerOnDisk_ = false;
        base::log("store.json of a later version copied aside as " + base::lastPathComponent(copy));
    }
    const std::string bytes = StoreFile::encode(schemaVersion, items_, workspaces_);
    // Never write what the next start would refuse to read.
    const bool fitsFile = bytes.size() <= static_cast<std::size_t>(limits_.fileBytes);
    if (fitsFile && base::writeAtomically(filePath(), bytes)) {
        saveFailing_ = false;
        return;
    }
    // Memory stays as it is and the next change tries again; say it once per run of failures.
    if (!saveFailing_) {
        base::log(
            fitsFile ? "could not save store.json; will retry on the next change"
                     : "store.json would be larger than it may be; not saved, will retry on the next change");
        saveFailing_ = true;
        emit saveFailed();
    }
}

void Store::add(const std::vector<CaptureItem>& given) {
    std::vector<CaptureItem> newItems;
    newItems.reserve(given.size());
    for (const auto& fresh : given) {
        if (fits(fresh))
            newItems.push_back(fresh);
        else
            base::log("a tray item too large for the store file was not kept");
    }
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
