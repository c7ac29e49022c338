/*
 * Holds one clipboard's contents in memory as typed bytes, a file list and an image. Every change
 * first goes through reset(), which drops the old contents and raises the change count once, then
 * fills in the new ones, sets the ownership flag and calls the handler last. The handler therefore
 * sees a finished state. Writes by the app also raise a separate write count, which a simulated
 * outside copy leaves alone.
 */
#include "platform/fake/FakePasteboard.h"

namespace platform {

// Files and images live outside the byte map, so their types are added by hand after the sorted
// map keys.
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
    // The limit is inclusive: 10 bytes pass a limit of 10, 11 give nullopt, just as a missing type
    // does.
    if (it == data_.end() || static_cast<std::int64_t>(it->second.size()) > limit) return std::nullopt;
    return it->second;
}

void FakePasteboard::reset() {
    // The previous marked text's callback is dropped without being called.
    fetched_ = nullptr;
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

// Takes only the typed bytes; files and the image are not included. Types over the limit are left
// out one by one, and if none remain the snapshot is empty rather than holding an empty item.
PasteboardSnapshot FakePasteboard::snapshot(std::int64_t limitPerType) const {
    PasteboardItem item;
    for (const auto& [type, bytes] : data_)
        if (static_cast<std::int64_t>(bytes.size()) <= limitPerType) item.types.emplace_back(type, bytes);
    if (item.types.empty()) return {};
    return {item};
}

void FakePasteboard::restore(const PasteboardSnapshot& items) {
    reset();
    // All items are merged into one map, so a type found in two items keeps the later bytes. An
    // empty snapshot leaves an empty clipboard but still counts as a write.
    for (const auto& item : items)
        for (const auto& [type, bytes] : item.types)
            data_[type] = bytes;
    ++writes_;
    ownedByUs_ = true;
    changed();
}

void FakePasteboard::writeMarkedText(const std::string& text,
                                     const std::vector<std::pair<std::string, std::string>>& extra,
                                     std::function<void()> fetched) {
    reset();
    data_["text/plain"] = text;
    for (const auto& [type, bytes] : extra)
        data_[type] = bytes;
    // Must follow reset(), which would otherwise clear the new callback.
    fetched_ = std::move(fetched);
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
