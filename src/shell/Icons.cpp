/*
 * Serves pictures from two in-memory maps, one keyed by bundle ID and one by file path, and fills
 * them on a miss. Image files are decoded here at reduced size; other icons come from a
 * replaceable source, created on first need. Failures are not stored, so a later call tries again.
 */
#include "shell/Icons.h"

#include "platform/x11/DesktopIconSource.h"

#include <QImageReader>
#include <unordered_map>

namespace Icons {
namespace {

std::unordered_map<std::string, QImage> apps;
std::unordered_map<std::string, QImage> thumbs;
platform::IconSource* source = nullptr;

platform::IconSource& iconSource() {
    if (source == nullptr) source = new platform::DesktopIconSource; // lives as long as the app
    return *source;
}

} // namespace

std::optional<QImage> readScaled(const std::string& path, QSize box) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // Scaling while decoding avoids holding the full picture: 4000 x 2000 for a 224 x 168 box
        // is read as 336 x 168. An image no larger than the box in either direction is kept as is,
        // since covering the box would not shrink it.
        if (size.width() > box.width() && size.height() > box.height())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatioByExpanding));
    }
    QImage img = reader.read();
    if (img.isNull()) return std::nullopt;
    // A format that cannot tell its size up front is decoded whole (within Qt's allocation
    // limit) and scaled down here, so the cache still holds tile-sized pictures only.
    if (!size.isValid() && img.width() > box.width() && img.height() > box.height())
        img = img.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return img;
}

std::optional<QImage> app(const std::string& bundleID) {
    if (const auto it = apps.find(bundleID); it != apps.end()) return it->second;
    auto icon = iconSource().appIcon(bundleID, appIconPixels);
    if (!icon || icon->isNull()) return std::nullopt;
    apps.emplace(bundleID, *icon);
    return icon;
}

std::optional<QImage> thumb(const CaptureItem& item) {
    if (!item.path) return std::nullopt;
    const std::string& path = *item.path;
    if (const auto it = thumbs.find(path); it != thumbs.end()) return it->second;
    std::optional<QImage> img;
    if (item.isImage()) {
        // An image that cannot be read gives none; it does not fall back to the file icon.
        img = readScaled(path, thumbPixels);
    } else if (item.exists()) {
        img = iconSource().fileIcon(path, std::min(thumbPixels.width(), thumbPixels.height()));
    }
    if (!img || img->isNull()) return std::nullopt;
    // Pictures handed out earlier stay valid, as each QImage copy shares ownership of its pixels.
    if (thumbs.size() >= thumbLimit) thumbs.clear();
    thumbs.emplace(path, *img);
    return img;
}

// Leaves both caches alone, so pictures from the former source are served until clearCaches. Null
// makes the next request create the desktop source again.
void useSource(platform::IconSource* s) {
    source = s;
}

std::size_t thumbCount() {
    return thumbs.size();
}

void clearCaches() {
    apps.clear();
    thumbs.clear();
}

} // namespace Icons
