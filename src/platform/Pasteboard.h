#pragma once
// The desktop's clipboard. The system keeps no change count, so the backend keeps one that
// rises on every change of the contents, the app's own writes included. Main thread only.
#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// What the clipboard held: each item's types with their bytes, in the order offered (X11 offers
// one item). Types whose bytes could not be had are left out.
struct PasteboardItem {
    std::vector<std::pair<std::string, std::string>> types;
};
using PasteboardSnapshot = std::vector<PasteboardItem>;

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual std::int64_t changeCount() const = 0;
    // Runs on the main thread after every change, the app's own writes included (one handler).
    virtual void setChangeHandler(std::function<void()> handler) = 0;
    // True while the clipboard holds what this app wrote (no other app has copied since).
    virtual bool ownedByUs() const = 0;

    // MIME types on offer ("text/plain", "text/uri-list", "image/png", "x-kde-passwordManagerHint", ...).
    virtual std::vector<std::string> types() const = 0;
    // The plain text on offer, UTF-8.
    virtual std::optional<std::string> text() const = 0;
    // Local files on offer, as absolute paths, in order.
    virtual std::vector<std::string> filePaths() const = 0;
    virtual std::optional<QImage> image() const = 0;
    // Raw bytes of one type; nullopt when not offered or larger than `limit`.
    virtual std::optional<std::string> data(const std::string& mimeType, std::int64_t limit) const = 0;

    // Each write replaces the whole contents (one change).
    virtual void clear() = 0;
    virtual void writeText(const std::string& text) = 0;
    virtual void writeFiles(const std::vector<std::string>& paths) = 0;
    virtual void writeImage(const QImage& image) = 0;

    // Every type on offer with its bytes, each at most `limitPerType` (larger ones left out).
    virtual PasteboardSnapshot snapshot(std::int64_t limitPerType) const = 0;
    // Puts a snapshot back as it was; an empty one clears the clipboard.
    virtual void restore(const PasteboardSnapshot& items) = 0;
    // Plain text with extra types beside it (markers for clipboard managers). `fetched` runs on
    // the main thread the first time another app asks for the text.
    virtual void writeMarkedText(const std::string& text,
                                 const std::vector<std::pair<std::string, std::string>>& extra,
                                 std::function<void()> fetched = {}) = 0;
};

} // namespace platform
