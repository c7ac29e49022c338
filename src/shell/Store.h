#pragma once
// The one owner of the tray's kept items and the frozen desks. Both lists live in memory and
// are mirrored to "store.json" in the app's folder, rewritten atomically after every change.
// Main thread only; every operation is synchronous, the file write included.
#include "shell/CaptureItem.h"
#include "shell/Workspace.h"
#include "base/Scheduler.h"

#include <QObject>
#include <cstddef>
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

    // Reads "<dir>/store.json" and creates "<dir>/Captures". `clock` names set-aside files.
    Store(std::string dir, const base::Clock& clock, QObject* parent = nullptr);

    // The running app's store in $XDG_DATA_HOME/Tulo, created (and read) on first use.
    static Store& shared();

    const std::vector<CaptureItem>& items() const { return items_; }
    const std::vector<Workspace>& workspaces() const { return workspaces_; }
    const std::string& dir() const { return dir_; }
    std::string capturesDir() const { return dir_ + "/Captures"; }
    std::string filePath() const { return dir_ + "/" + fileName; }
    // True when an unreadable file could be neither moved nor copied aside: changes are then
    // kept in memory only, so the one copy of the user's data is never overwritten.
    bool memoryOnly() const { return memoryOnly_; }

    // Puts new items first, dropping older items with the same path or link; keeps 200.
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

private:
    std::string dir_;
    const base::Clock& clock_;
    std::vector<CaptureItem> items_;
    std::vector<Workspace> workspaces_;
    bool memoryOnly_ = false;
    bool saveFailing_ = false;

    void load();
    void removeLeftovers();
    void setAsideUnreadable(const char* why);
    void save();
};
