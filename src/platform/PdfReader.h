#pragma once
// Reading PDFs: their text layer and a picture of their first page. Blocking and reentrant:
// callable from any worker thread. A file that does not open, is locked or is too large gives
// nothing.
#include <QImage>
#include <QSizeF>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class PdfReader {
public:
    virtual ~PdfReader() = default;
    // The pages' text, joined by line feeds, without each page's trailing form feed; reading
    // stops once `limit` user-perceived characters are gathered (the answer may hold more).
    virtual std::optional<std::string> text(const std::string& path, std::size_t limit) = 0;
    // The first page drawn to fit `fit` points; nullopt without a page.
    virtual std::optional<QImage> firstPage(const std::string& path, QSizeF fit) = 0;
};

} // namespace platform
