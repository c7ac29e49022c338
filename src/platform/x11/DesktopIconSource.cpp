/*
 * Turns an application identifier or a file path into an icon image of about the wanted size. An
 * identifier is resolved to its desktop entry, the entry's icon key is read, and the key is tried
 * as a file or as a theme name before a generic icon is used. A file path goes through its MIME
 * type to the icon theme alone.
 */
#include "platform/x11/DesktopIconSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace platform {
namespace {

// "Icon=" of the [Desktop Entry] group; desktop files are small, read at most 64 KB.
QString iconKey(const QString& entryPath) {
    QFile f(entryPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    bool inEntry = false;
    for (const QByteArray& raw : f.read(qint64{64} * 1024).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group, such as [Desktop Action new], turns this off again, so an action's
            // own icon is not taken for the application's.
            inEntry = line == "[Desktop Entry]";
        } else if (inEntry && line.startsWith("Icon=")) {
            return QString::fromUtf8(line.mid(5)).trimmed();
        }
    }
    return {};
}

std::optional<QImage> render(const QIcon& icon, int pixels) {
    if (icon.isNull()) return std::nullopt;
    QImage img = icon.pixmap(QSize(pixels, pixels)).toImage();
    if (img.isNull()) return std::nullopt;
    return img;
}

std::optional<QImage> readScaled(const QString& path, int pixels) {
    QImageReader reader(path);
    const QSize size = reader.size();
    // Only larger images are scaled, keeping their proportions: 512x256 with pixels = 128 is read
    // as 128x64, while 48x48 stays as it is.
    if (size.isValid() && (size.width() > pixels || size.height() > pixels))
        reader.setScaledSize(size.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull()) return std::nullopt;
    return img;
}

} // namespace

std::string DesktopIconSource::desktopEntry(const std::string& bundleID) {
    // An identifier with a slash would be looked up as a path, not as a plain file name.
    if (bundleID.empty() || bundleID.find('/') != std::string::npos) return {};
    const QString name = QString::fromStdString(bundleID) + ".desktop";
    const QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
    return found.toStdString();
}

std::optional<QImage> DesktopIconSource::appIcon(const std::string& bundleID, int pixels) {
    const std::string entry = desktopEntry(bundleID);
    if (entry.empty()) return std::nullopt;
    const QString key = iconKey(QString::fromStdString(entry));
    // An absolute path that cannot be read goes straight to the generic icon; the theme and the
    // pixmaps folder are tried for other keys only.
    if (!key.isEmpty() && QFileInfo(key).isAbsolute()) {
        if (auto img = readScaled(key, pixels)) return img;
    } else if (!key.isEmpty()) {
        if (auto img = render(QIcon::fromTheme(key), pixels)) return img;
        for (const char* ext : {".png", ".svg", ".xpm"}) {
            const QString pixmap = "/usr/share/pixmaps/" + key + ext;
            if (QFileInfo::exists(pixmap))
                if (auto img = readScaled(pixmap, pixels)) return img;
        }
    }
    // An installed app without a usable icon still gets the generic application icon.
    if (auto img = render(QIcon::fromTheme("application-x-executable"), pixels)) return img;
    return std::nullopt;
}

std::optional<QImage> DesktopIconSource::fileIcon(const std::string& path, int pixels) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path));
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls from the exact type to its generic one, then to plain text; without any of them
    // render() gives no value.
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = QIcon::fromTheme("text-x-generic");
    return render(icon, pixels);
}

} // namespace platform
