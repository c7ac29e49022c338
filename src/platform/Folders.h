#pragma once
// Watching and listing folders for new files. Main thread only: change reports arrive on it,
// at most one per folder per event-loop turn.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Folders {
public:
    virtual ~Folders() = default;
    // The entry names of the folder, not recursive, hidden ones included; nullopt when it
    // cannot be listed.
    virtual std::optional<std::vector<std::string>> names(const std::string& dir) = 0;
    // Bytes of a file, or of everything inside a folder (links not followed); 0 when unreadable
    // or absent.
    virtual std::int64_t size(const std::string& path) = 0;
    virtual bool exists(const std::string& path) = 0;
    // Replaces the watched folders; `changed` gets a folder whose entries changed. Folders that
    // cannot be watched are left out.
    virtual void watch(const std::vector<std::string>& dirs,
                       std::function<void(const std::string& dir)> changed) = 0;
};

} // namespace platform
