#pragma once
// Folders on QFileSystemWatcher (inotify): a folder's burst of changes becomes one report on
// the next turn of the event loop.
#include "platform/Folders.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <set>

namespace platform {

class QtFolders final : public QObject, public Folders {
    Q_OBJECT
public:
    explicit QtFolders(QObject* parent = nullptr);

    std::optional<std::vector<std::string>> names(const std::string& dir) override;
    std::int64_t size(const std::string& path) override;
    bool exists(const std::string& path) override;
    void watch(const std::vector<std::string>& dirs,
               std::function<void(const std::string& dir)> changed) override;

private:
    QFileSystemWatcher watcher_;
    std::function<void(const std::string&)> changed_;
    std::set<std::string> pending_;
};

} // namespace platform
