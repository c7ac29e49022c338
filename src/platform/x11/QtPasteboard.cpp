#include "platform/x11/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform {

QtPasteboard::QtPasteboard(QObject* parent) : QObject(parent), clipboard_(QGuiApplication::clipboard()) {
    connect(clipboard_, &QClipboard::dataChanged, this, [this] {
        ++count_;
        if (handler_) handler_();
    });
}

bool QtPasteboard::ownedByUs() const {
    return clipboard_->ownsClipboard();
}

std::vector<std::string> QtPasteboard::types() const {
    std::vector<std::string> out;
    if (const QMimeData* m = clipboard_->mimeData())
        for (const QString& f : m->formats())
            out.push_back(f.toStdString());
    return out;
}

std::optional<std::string> QtPasteboard::text() const {
    const QMimeData* m = clipboard_->mimeData();
    if (m == nullptr || !m->hasText()) return std::nullopt;
    return m->text().toStdString();
}

std::vector<std::string> QtPasteboard::filePaths() const {
    std::vector<std::string> out;
    const QMimeData* m = clipboard_->mimeData();
    if (m == nullptr || !m->hasUrls()) return out;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

std::optional<QImage> QtPasteboard::image() const {
    const QMimeData* m = clipboard_->mimeData();
    if (m == nullptr || !m->hasImage()) return std::nullopt;
    QImage img = qvariant_cast<QImage>(m->imageData());
    if (img.isNull()) return std::nullopt;
    return img;
}

std::optional<std::string> QtPasteboard::data(const std::string& mimeType, std::int64_t limit) const {
    const QMimeData* m = clipboard_->mimeData();
    const QString type = QString::fromStdString(mimeType);
    if (m == nullptr || !m->hasFormat(type)) return std::nullopt;
    const QByteArray bytes = m->data(type);
    if (bytes.size() > limit) return std::nullopt;
    return bytes.toStdString();
}

void QtPasteboard::clear() {
    clipboard_->clear();
}

void QtPasteboard::writeText(const std::string& text) {
    clipboard_->setText(QString::fromStdString(text));
}

void QtPasteboard::writeFiles(const std::vector<std::string>& paths) {
    auto* m = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    m->setUrls(urls);
    // File managers of GNOME and its kin paste files from their own list, not from the URL list.
    QByteArray gnome("copy");
    for (const QUrl& u : urls)
        gnome += '\n' + u.toEncoded();
    m->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    clipboard_->setMimeData(m);
}

void QtPasteboard::writeImage(const QImage& image) {
    clipboard_->setImage(image);
}

} // namespace platform
