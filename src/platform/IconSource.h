#pragma once
// Icons the desktop knows: an installed application's icon and a file's type icon.
// Main thread only (icon themes render through the GUI).
#include <QImage>
#include <optional>
#include <string>

namespace platform {

class IconSource {
public:
    virtual ~IconSource() = default;
    // nullopt when no application with that identifier is installed.
    virtual std::optional<QImage> appIcon(const std::string& bundleID, int pixels) = 0;
    // The icon the desktop shows for the file; nullopt when it has none.
    virtual std::optional<QImage> fileIcon(const std::string& path, int pixels) = 0;
};

} // namespace platform
