// Any bytes as a synced-lyrics text, a plain one, a title, an artist and a service reply:
// nothing throws, lines come out sorted, and the current line is always one of them.
#include "base/Json.h"
#include "base/Text.h"
#include "music/Lyrics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string text = base::text::sanitizeUtf8(raw);
    const auto lines = Lyrics::parse(text);
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].time < lines[i - 1].time) std::abort();
    for (double at : {-1.0, 0.0, 12.5, 1e9})
        if (const auto index = Lyrics::index(lines, at);
            index && (*index >= lines.size() || lines[*index].time > at))
            std::abort();
    const auto spread = Lyrics::spread(text, 200);
    for (std::size_t i = 1; i < spread.size(); ++i)
        if (spread[i].time < spread[i - 1].time) std::abort();
    if (Lyrics::clean(text).empty() != text.empty()) std::abort();
    if (Lyrics::mainArtist(text).empty() != text.empty()) std::abort();
    if (const auto json = base::json::parse(raw)) {
        const auto found = Lyrics::candidates(*json);
        (void)Lyrics::best(found, 200);
        (void)Lyrics::best(found, 0);
    }
    return 0;
}
