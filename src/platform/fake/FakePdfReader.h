#pragma once
#include "platform/PdfReader.h"

#include <map>

namespace platform {

// Documents by path: a text layer, a first page, or nothing (does not open).
class FakePdfReader final : public PdfReader {
public:
    struct Doc {
        std::string text;
        std::optional<QImage> page;
    };
    std::map<std::string, Doc> docs;
    std::vector<QSizeF> pagesAsked;

    std::optional<std::string> text(const std::string& path, std::size_t) override {
        const auto it = docs.find(path);
        if (it == docs.end()) return std::nullopt;
        return it->second.text;
    }
    std::optional<QImage> firstPage(const std::string& path, QSizeF fit) override {
        pagesAsked.push_back(fit);
        const auto it = docs.find(path);
        if (it == docs.end()) return std::nullopt;
        return it->second.page;
    }
};

} // namespace platform
