#pragma once
// Application icons and tray thumbnails, made once and then served from memory, so views can
// ask on every redraw. Main thread only.
#include "shell/CaptureItem.h"

#include <QImage>
#include <QSize>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {
class IconSource;
}

namespace Icons {

// The thumbnail cache is emptied whole when it holds this many entries and one more is made.
inline constexpr std::size_t thumbLimit = 61;
// Images are decoded to cover this many pixels (the largest tile, 112 x 84 points, at twice
// the pixel density), never at full size: a tray of photos would otherwise take gigabytes.
inline constexpr QSize thumbPixels{224, 168};
inline constexpr int appIconPixels = 64;

// The icon of an installed application; none (and nothing cached) when it is not installed.
std::optional<QImage> app(const std::string& bundleID);
// An image item's picture, else the file's icon; none without a path, for a missing file or
// an unreadable image (nothing is cached then).
std::optional<QImage> thumb(const CaptureItem& item);

// Reads an image file scaled down to cover `box`, keeping its aspect ratio and orientation.
std::optional<QImage> readScaled(const std::string& path, QSize box);

// The desktop's icons unless main or a test installs another source (not owned).
void useSource(platform::IconSource* source);
std::size_t thumbCount();
void clearCaches(); // tests start from empty caches

} // namespace Icons
