#include "platform/fake/FakePasteboard.h"

namespace platform {

std::vector<std::string> FakePasteboard::types() const {
    std::vector<std::string> out;
    for (const auto& [type, bytes] : data_)
        out.push_back(type);
    if (!files_.empty()) out.push_back("text/uri-list");
    if (image_) out.push_back("application/x-qt-image");
    return out;
}

std::optional<std::string> FakePasteboard::text() const {
    const auto it = data_.find("text/plain");
    if (it == data_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FakePasteboard::data(const std::string& mimeType, std::int64_t limit) const {
    const auto it = data_.find(mimeType);
    if (it == data_.end() || static_cast<std::int64_t>(it->second.size()) > limit) return std::nullopt;
    return it->second;
}

void FakePasteboard::reset() {
    data_.clear();
    files_.clear();
    image_.reset();
    ++count_;
}

void FakePasteboard::clear() {
    reset();
    ++writes_;
    ownedByUs_ = true;
    changed();
}

void FakePasteboard::writeText(const std::string& text) {
    reset();
    data_["text/plain"] = text;
    ++writes_;
    ownedByUs_ = true;
    changed();
}

void FakePasteboard::writeFiles(const std::vector<std::string>& paths) {
    reset();
    files_ = paths;
    ++writes_;
    ownedByUs_ = true;
    changed();
}

void FakePasteboard::writeImage(const QImage& image) {
    reset();
    image_ = image;
    ++writes_;
    ownedByUs_ = true;
    changed();
}

void FakePasteboard::simulateCopy(const std::map<std::string, std::string>& typesAndBytes) {
    reset();
    data_ = typesAndBytes;
    ownedByUs_ = false;
    changed();
}

void FakePasteboard::changed() {
    if (handler_) handler_();
}

} // namespace platform
