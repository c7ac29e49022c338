/*
 * Reads PDF files with Poppler, either as plain text up to a wanted length or as a picture of the
 * first page. Both methods open the document anew through the same checks, keep nothing between
 * calls, and return nullopt when it cannot be opened.
 */
#include "platform/x11/PopplerPdfReader.h"

#include "base/Text.h"

#include <QFileInfo>
#include <memory>
#include <poppler-qt6.h>

namespace platform {

namespace {

// Gives null for anything but a regular file, for one larger than maxFileBytes, for one Poppler
// cannot load, and for one that needs a password.
std::unique_ptr<Poppler::Document> open(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || info.size() > PopplerPdfReader::maxFileBytes) return nullptr;
    auto doc = Poppler::Document::load(info.absoluteFilePath());
    if (!doc || doc->isLocked()) return nullptr;
    return doc;
}

} // namespace

std::optional<std::string> PopplerPdfReader::text(const std::string& path, std::size_t limit) {
    const auto doc = open(path);
    if (!doc) return std::nullopt;
    QString all;
    for (int i = 0; i < doc->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page) continue;
        // A null rectangle asks for the text of the whole page.
        QString text = page->text(QRectF());
        if (text.endsWith(QLatin1Char('\f'))) text.chop(1); // every page ends with one
        if (i > 0) all += QLatin1Char('\n');
        // Pages are added whole, so the result may run past limit; the check below only stops
        // further pages from being read.
        all += text;
        // A UTF-16 length under the limit cannot hold that many characters yet.
        if (static_cast<std::size_t>(all.size()) >= limit &&
            base::text::graphemeCount(all.toStdString()) >= limit)
            break;
    }
    return all.toStdString();
}

std::optional<QImage> PopplerPdfReader::firstPage(const std::string& path, QSizeF fit) {
    const auto doc = open(path);
    if (!doc || doc->numPages() < 1) return std::nullopt;
    const std::unique_ptr<Poppler::Page> page = doc->page(0);
    if (!page) return std::nullopt;
    const QSizeF size = page->pageSizeF(); // points
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    // The smaller ratio keeps the whole page inside fit. A page of 595 by 842 points in a box of
    // 200 by 200 gives 0.2375, so about 17.1 dpi and an image of about 141 by 200.
    const double scale = std::min(fit.width() / size.width(), fit.height() / size.height());
    const double dpi = 72.0 * scale;
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull()) return std::nullopt;
    // An inch is 0.0254 m, and adding 0.5 rounds: 72 dpi gives 2835.
    const int dotsPerMeter = static_cast<int>(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace platform
