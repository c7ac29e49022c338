#pragma once
// Reading what another app has copied. An X11 clipboard lives in its owner: every read asks that
// app, which may answer slowly, with far too much, or never. So reads run on a worker with a
// time-out per conversion and for the whole read, each kind of content has a cap, and nothing
// blocks the main thread. Only what the history and the watcher need is converted: the target
// list, the file list, the text, and a picture when there is neither.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ClipboardSnapshot {
    // The change the read was asked for, so that a late answer for an older change can be dropped.
    std::int64_t change = 0;
    // False when nobody owns the clipboard or the owner never gave its target list.
    bool ok = false;
    // The owner's targets (MIME types and X atom names), as offered.
    std::vector<std::string> types;
    // A marker type was offered, or a password manager hinted "secret" (or the hint could not be
    // read): nothing else of the copy was read.
    bool marked = false;
    // The plain text, UTF-8 as copied; cut at the text cap, then `textCut` is set.
    std::optional<std::string> text;
    bool textCut = false;
    // Local files, absolute paths in the order offered.
    std::vector<std::string> files;
    // A picture's bytes ("image/png", else "image/tiff"); empty when none or over its cap.
    std::string image;
    std::string imageType;
};

struct ClipboardLimits {
    std::size_t targets = std::size_t{64} * 1024;
    std::size_t text = std::size_t{4} * 1024 * 1024;
    std::size_t files = std::size_t{1} * 1024 * 1024;
    std::size_t image = std::size_t{64} * 1024 * 1024;
    // Without progress for this long a conversion is given up; the whole read never takes longer
    // than `totalMs`.
    int conversionMs = 1000;
    int totalMs = 5000;
};

// The target a password manager sets with the value "secret" on copies it wants left alone.
inline constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";

class ClipboardReader {
public:
    virtual ~ClipboardReader() = default;
    // Reads the clipboard as it is now. `done` runs later on the thread that called read() (which
    // must run a Qt event loop), once per call, in the order of the calls. A copy offering any of
    // `skipTypes`, or the password-manager hint, comes back `marked` with nothing else read.
    virtual void read(std::int64_t change, std::vector<std::string> skipTypes,
                      std::function<void(ClipboardSnapshot)> done) = 0;
};

} // namespace platform
