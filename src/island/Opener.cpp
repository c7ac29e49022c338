/*
 * Decides how a link or a file is handed to the desktop, and then does it through the callbacks in
 * deps_. forLink() and forFile() only judge: a link by its scheme, a file by what its resolved
 * path turns out to be, with runs() picking out what would be executed. openLink() and openFile()
 * act on that verdict and return it, and they skip a callback that is not set.
 */
#include "island/Opener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <array>

namespace {

// Types the desktop hands to an interpreter or runs itself.
constexpr std::array<const char*, 17> runnableTypes = {"application/x-executable",
                                                       "application/x-pie-executable",
                                                       "application/x-sharedlib",
                                                       "application/x-shellscript",
                                                       "application/x-desktop",
                                                       "application/vnd.appimage",
                                                       "application/x-ms-dos-executable",
                                                       "application/x-msdownload",
                                                       "application/x-msi",
                                                       "text/x-python",
                                                       "text/x-python3",
                                                       "application/x-perl",
                                                       "application/x-ruby",
                                                       "application/x-java-archive",
                                                       "application/x-csh",
                                                       "application/x-executable-script",
                                                       "application/x-ms-shortcut"};

} // namespace

// An allow list: whatever is not plainly one of the three schemes is copied. That includes text
// that does not parse strictly and a bare word, which parses but has no scheme.
Opener::Way Opener::forLink(const std::string& link) {
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return Way::copy;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto" ? Way::open : Way::copy;
}

bool Opener::runs(const std::string& resolvedPath) {
    const QString path = QString::fromStdString(resolvedPath);
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
    // inherits() also accepts types derived from a listed one, so a more specific kind of script
    // or program is caught without an entry of its own.
    for (const char* name : runnableTypes)
        if (type.inherits(QString::fromLatin1(name))) return true;
    // The default type is what Qt answers when neither name nor content is recognised. Only then
    // does the execute bit decide, so a recognised picture with the bit set still opens.
    return type.isDefault() && QFileInfo(path).isExecutable();
}

// Judges the target of a symlink, not the link: a link named notes.txt that points to a shell
// script is treated as the script and revealed.
Opener::Way Opener::forFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString resolved = info.canonicalFilePath(); // empty when it or a link's target is gone
    if (resolved.isEmpty()) return Way::nothing;
    // Folders are settled before the type check, so runs() sees only paths that are not folders.
    if (QFileInfo(resolved).isDir()) return Way::open;
    return runs(resolved.toStdString()) ? Way::reveal : Way::open;
}

Opener::Way Opener::openLink(const std::string& link) const {
    const Way way = forLink(link);
    if (way == Way::open && deps_.openURL)
        deps_.openURL(QUrl(QString::fromStdString(link), QUrl::StrictMode));
    // The text goes out exactly as it came in, not as QUrl would write it.
    if (way == Way::copy && deps_.copy) deps_.copy(link);
    return way;
}

Opener::Way Opener::openFile(const std::string& path) const {
    const Way way = forFile(path);
    if (way == Way::open && deps_.openURL) deps_.openURL(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (way == Way::reveal && deps_.reveal) deps_.reveal(path);
    return way;
}
