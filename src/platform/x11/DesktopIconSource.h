#pragma once
// Icons from the freedesktop world: an application's desktop entry ("<id>.desktop" in the XDG
// data folders) names its icon in the icon theme or by path; a file's icon is its MIME type's.
#include "platform/IconSource.h"

namespace platform {

class DesktopIconSource final : public IconSource {
public:
    std::optional<QImage> appIcon(const std::string& bundleID, int pixels) override;
    std::optional<QImage> fileIcon(const std::string& path, int pixels) override;

    // The desktop entry file for the identifier, or empty.
    static std::string desktopEntry(const std::string& bundleID);
};

} // namespace platform
