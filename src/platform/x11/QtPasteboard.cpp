/*
 * Reads and writes the system clipboard through Qt. Reads ask QClipboard for its current data each
 * time and turn it into standard types; writes build a QMimeData and hand it over, after which the
 * clipboard owns it. A snapshot taken before a write can be given to restore() later to put the
 * earlier content back. Changes reach the owner through one handler, after the count has risen.
 */
#include "platform/x11/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <utility>

namespace platform {

namespace {

// Our own write, which tells once when another app asks for its text: Qt serves a selection
// request from the main thread by reading the data here.
class MarkedText final : public QMimeData {
public:
    explicit MarkedText(std::function<void()> fetched) : fetched_(std::move(fetched)) {}

protected:
    // The exchange leaves fetched_ empty, so only the first read of a text type is told. Other
    // types are served without spending the callback.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (fetched_ && mimeType.startsWith(QLatin1String("text/"))) {
            // Told after this read is answered, so the handler may replace the clipboard.
            QMetaObject::invokeMethod(qApp, std::exchange(fetched_, nullptr), Qt::QueuedConnection);
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    // Mutable because Qt's read hook is const, yet the first read must clear it.
    mutable std::function<void()> fetched_;
};

} // namespace

QtPasteboard::QtPasteboard(QObject* parent) : QObject(parent), clipboard_(QGuiApplication::clipboard()) {
    connect(clipboard_, &QClipboard::dataChanged, this, [this] {
        // Raised first, so a handler that asks for the count sees the new one.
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
    // Only local files have a path; a web address among the URLs is left out.
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

std::optional<QImage> QtPasteboard::image() const {
    const QMimeData* m = clipboard_->mimeData();
    if (m == nullptr || !m->hasImage()) return std::nullopt;
    QImage img = qvariant_cast<QImage>(m->imageData());
    // An offered image may still fail to convert, which counts as no image.
    if (img.isNull()) return std::nullopt;
    return img;
}

// The limit is in bytes and inclusive. It is checked after the data has been fetched, so it bounds
// what is returned, not what is transferred; too large and absent look the same to the caller.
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

// Puts all formats into a single item and leaves out those over the limit, so a snapshot can be
// partial. With nothing left it is empty, which restore() treats as a cleared clipboard.
PasteboardSnapshot QtPasteboard::snapshot(std::int64_t limitPerType) const {
    const QMimeData* m = clipboard_->mimeData();
    if (m == nullptr) return {};
    PasteboardItem item;
    for (const QString& f : m->formats()) {
        const QByteArray bytes = m->data(f);
        if (bytes.size() > limitPerType) continue;
        item.types.emplace_back(f.toStdString(), bytes.toStdString());
    }
    if (item.types.empty()) return {};
    return {item};
}

void QtPasteboard::restore(const PasteboardSnapshot& items) {
    if (items.empty()) {
        clipboard_->clear();
        return;
    }
    auto* m = new QMimeData;
    // All items are merged into one set of data; where two carry the same type, the later one
    // replaces the earlier.
    for (const auto& item : items)
        for (const auto& [type, bytes] : item.types)
            m->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
    clipboard_->setMimeData(m);
}

void QtPasteboard::writeMarkedText(const std::string& text,
                                   const std::vector<std::pair<std::string, std::string>>& extra,
                                   std::function<void()> fetched) {
    auto* m = new MarkedText(std::move(fetched));
    m->setText(QString::fromStdString(text));
    // Set after the text, so an extra entry of type text/plain would replace it.
    for (const auto& [type, bytes] : extra)
        m->setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
    clipboard_->setMimeData(m);
}

} // namespace platform
