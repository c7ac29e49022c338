#pragma once
// The update feed as rules: the feed document, the build number's text, and when an automatic
// check is due. No I/O; any thread.
#include "base/Scheduler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

inline constexpr double firstCheckDelay = 40; // seconds after start-up
inline constexpr double checkInterval = 10800;
inline constexpr std::size_t feedCap = 64 * 1024;

// What the feed offers. A key that is absent or of another type keeps its default.
struct Feed {
    std::int64_t build = 0;
    std::string version;
    std::string url;
    std::string notes;
    bool operator==(const Feed&) const = default;
};

// The feed's body; nothing when it is not a JSON object (or larger than the cap).
std::optional<Feed> parseFeed(std::string_view body);

// A build number's text: an optional sign, then decimal digits only; anything else is 0.
std::int64_t parseBuildNumber(std::string_view text);

// An automatic check waits 10800 s after the last one (a last check in the future included);
// a manual one is always due.
bool dueForCheck(bool manual, std::optional<base::WallTime> last, base::WallTime now);

} // namespace update
