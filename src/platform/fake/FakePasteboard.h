#pragma once
// An in-memory clipboard for tests. Every write, the app's or a simulated user's, is one change.
#include "platform/Pasteboard.h"

#include <map>
#include <utility>

namespace platform {

class FakePasteboard final : public Pasteboard {
public:
    std::int64_t changeCount() const override { return count_; }
    void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    bool ownedByUs() const override { return ownedByUs_; }
    std::vector<std::string> types() const override;
    std::optional<std::string> text() const override;
    std::vector<std::string> filePaths() const override { return files_; }
    std::optional<QImage> image() const override { return image_; }
    std::optional<std::string> data(const std::string& mimeType, std::int64_t limit) const override;

    void clear() override;
    void writeText(const std::string& text) override;
    void writeFiles(const std::vector<std::string>& paths) override;
    void writeImage(const QImage& image) override;
    PasteboardSnapshot snapshot(std::int64_t limitPerType) const override;
    void restore(const PasteboardSnapshot& items) override;
    void writeMarkedText(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& extra,
                         std::function<void()> fetched) override;

    // Another app reads what the app wrote (the first read of a marked text tells the writer).
    void simulateFetch() {
        if (auto f = std::exchange(fetched_, nullptr)) f();
    }

    // Another app copies: replaces the contents with these types and bytes (one change).
    void simulateCopy(const std::map<std::string, std::string>& typesAndBytes);
    int writes() const { return writes_; } // writes made through the interface

private:
    std::int64_t count_ = 0;
    int writes_ = 0;
    std::map<std::string, std::string> data_;
    std::vector<std::string> files_;
    std::optional<QImage> image_;

    std::function<void()> handler_;
    std::function<void()> fetched_;
    bool ownedByUs_ = false;

    void reset();
    void changed();
};

} // namespace platform
