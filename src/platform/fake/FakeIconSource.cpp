/*
 * Answers icon lookups from memory whatever pixel size is asked, and records each request first,
 * so misses show up too.
 */
#include "platform/fake/FakeIconSource.h"

namespace platform {

std::optional<QImage> FakeIconSource::appIcon(const std::string& bundleID, int) {
    asked_.push_back("app " + bundleID);
    const auto it = apps_.find(bundleID);
    if (it == apps_.end()) return std::nullopt;
    return it->second;
}

std::optional<QImage> FakeIconSource::fileIcon(const std::string& path, int) {
    asked_.push_back("file " + path);
    return fileIcon_;
}

} // namespace platform
