#pragma once
// PDFs through poppler-qt6: the text layer page by page, and the first page rendered.
#include "platform/PdfReader.h"

namespace platform {

class PopplerPdfReader final : public PdfReader {
public:
    static constexpr qint64 maxFileBytes = 512LL << 20;

    std::optional<std::string> text(const std::string& path, std::size_t limit) override;
    std::optional<QImage> firstPage(const std::string& path, QSizeF fit) override;
};

} // namespace platform
