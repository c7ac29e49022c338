#pragma once
// Icons for tests: apps are "installed" by giving them an icon; every file gets one icon.
#include "platform/IconSource.h"

#include <map>
#include <vector>

namespace platform {

class FakeIconSource final : public IconSource {
public:
    std::optional<QImage> appIcon(const std::string& bundleID, int pixels) override;
    std::optional<QImage> fileIcon(const std::string& path, int pixels) override;

    void install(const std::string& bundleID, const QImage& icon) { apps_[bundleID] = icon; }
    void setFileIcon(std::optional<QImage> icon) { fileIcon_ = std::move(icon); }
    const std::vector<std::string>& asked() const { return asked_; } // "app <id>", "file <path>"

private:
    std::map<std::string, QImage> apps_;
    std::optional<QImage> fileIcon_;
    std::vector<std::string> asked_;
};

} // namespace platform
