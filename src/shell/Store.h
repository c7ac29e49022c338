#pragma once
// The one owner of the tray's kept items and the frozen desks. Both lists live in memory and
// are mirrored to "store.json" in the app's folder, rewritten atomically after every change.
// Main thread only; every operation is synchronous, the file write included.
#include "base/Scheduler.h"
#include "shell/CaptureItem.h"
#include "shell/Workspace.h"

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<CaptureItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(std::vector<Workspace> workspaces READ workspaces NOTIFY workspacesChanged)

public:
    static constexpr std::size_t itemLimit = 200;
    static constexpr const char* fileName = "store.json";
    static constexpr const char* unreadablePrefix = "store-unreadable-";
    // The version this build writes. A file of a later one is read, but copied aside before
    // it is first rewritten, since the rewrite drops what this build does not know.
    static constexpr std::int64_t schemaVersion = 1;

    // The reader takes no file larger than `fileBytes` and the writer writes none, so nothing
    // written is refused at the next start. `itemBytes` bounds one tray item's record, so that
    // a full tray stays far under the file's bound.
    struct Limits {
        std::int64_t fileBytes = 256LL * 1024 * 1024;
        std::size_t itemBytes = 1024 * 1024;
    };

    // Reads "<dir>/store.json" and creates "<dir>/Captures" (0700). `clock` names set-aside files.
    Store(std::string dir, const base::Clock& clock, QObject* parent = nullptr);
    Store(std::string dir, const base::Clock& clock, Limits limits, QObject* parent = nullptr);

    // The running app's store in $XDG_DATA_HOME/Tulo, created (and read) on first use.
    static Store& shared();
    // How the running app tells the user of saveFailed() on the shared store (an alert); may
    // be set before or after its first use, and cleared with an empty function.
    static void setSharedSaveFailed(std::function<void()> tell);

    const std::vector<CaptureItem>& items() const { return items_; }
    const std::vector<Workspace>& workspaces() const { return workspaces_; }
    const std::string& dir() const { return dir_; }
    std::string capturesDir() const { return dir_ + "/Captures"; }
    std::string filePath() const { return dir_ + "/" + fileName; }
    // True when an unreadable file could be neither moved nor copied aside: changes are then
    // kept in memory only, so the one copy of the user's data is never overwritten.
    bool memoryOnly() const { return memoryOnly_; }
    const Limits& limits() const { return limits_; }

    // Whether the item's record fits what one item may take in the file. Capture asks before
    // it keeps a thing and refuses what does not fit, as it refuses what it cannot keep.
    bool fits(const CaptureItem& item) const;

    // Puts new items first, dropping older items with the same path or link; keeps 200.
    // An item that does not fit() is left out.
    void add(const std::vector<CaptureItem>& newItems);
    // Removes every item with the id (its file stays on disk); saves even when none matched.
    void remove(const std::string& id);
    // Files the first item with the id under a desk (nullopt takes it off); no item, no save.
    void file(const std::string& id, const std::optional<std::string>& workspaceID);
    std::optional<CaptureItem> item(const std::string& id) const;
    // The items filed under the desk, in tray order.
    std::vector<CaptureItem> items(const std::string& workspaceID) const;

    // Replaces the desk with the same id in its place, or puts a new desk first.
    void upsert(const Workspace& desk);
    // Removes the desk and takes its items off it (they stay in the tray); always saves.
    void deleteWorkspace(const std::string& id);
    // Renames the first desk with the id, as given; no desk, no save.
    void rename(const std::string& id, const std::string& name);
    // The first desk whose lower-cased name equals the trimmed, lower-cased `name`.
    std::optional<Workspace> workspaceNamed(const std::string& name) const;
    std::optional<Workspace> workspace(const std::optional<std::string>& id) const;

signals:
    void itemsChanged();
    void workspacesChanged();
    // A save failed after the last one worked (or as the first): changes made from now on are
    // lost at the next start unless a later save works. Once per run of failures.
    void saveFailed();

private:
    std::string dir_;
    const base::Clock& clock_;
    Limits limits_;
    std::vector<CaptureItem> items_;
    std::vector<Workspace> workspaces_;
    bool memoryOnly_ = false;
    bool saveFailing_ = false;
    bool newerOnDisk_ = false; // the file is of a later version and not yet copied aside

    void load();
    void setAsideUnreadable(const char* why);
    std::int64_t unixSeconds() const;
    void save();
};
