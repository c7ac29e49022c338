/*
 * Lists, measures and watches folders. Reading goes straight to the file system on each call, with
 * nothing cached. Watching passes each directory signal through pending_, which holds the folders
 * whose report is queued but not yet delivered.
 */
#include "platform/x11/QtFolders.h"

#include <QMetaObject>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

namespace platform {

QtFolders::QtFolders(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        const std::string dir = path.toStdString();
        // A folder already waiting for its report needs no second one.
        if (!pending_.insert(dir).second) return;
        QMetaObject::invokeMethod(
            this,
            [this, dir] {
                // Erased before the handler runs, so a change made during the handler queues a new
                // report.
                pending_.erase(dir);
                if (changed_) changed_(dir);
            },
            Qt::QueuedConnection);
    });
}

// A folder that cannot be opened gives nullopt, an empty one an empty list.
std::optional<std::vector<std::string>> QtFolders::names(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    std::vector<std::string> out;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") out.emplace_back(name);
    }
    ::closedir(d);
    return out;
}

// Adds up file lengths without following links; a link, a missing path or a special file counts 0.
// If the walk itself fails, the total so far is returned.
std::int64_t QtFolders::size(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) return 0;
    if (fs::is_regular_file(status)) {
        const auto n = fs::file_size(path, ec);
        return ec ? 0 : static_cast<std::int64_t>(n);
    }
    if (!fs::is_directory(status)) return 0;
    std::int64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from ec, so one unreadable file is left out without ending the walk.
        std::error_code sizeError;
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            const auto n = it->file_size(sizeError);
            if (!sizeError) total += static_cast<std::int64_t>(n);
        }
    }
    return total;
}

// Does not follow links, so a dangling link exists.
bool QtFolders::exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void QtFolders::watch(const std::vector<std::string>& dirs,
                      std::function<void(const std::string& dir)> changed) {
    // Qt warns about an empty list, hence the checks here and before addPaths.
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    pending_.clear();
    changed_ = std::move(changed);
    QStringList paths;
    for (const auto& d : dirs)
        paths << QString::fromStdString(d);
    if (!paths.isEmpty()) watcher_.addPaths(paths);
}

} // namespace platform
