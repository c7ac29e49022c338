#pragma once
// Timed lyrics as text: the line record, the reader of the LRC layout and of one time stamp, the
// current line at a moment, the clean-ups that make a player's title and artist better search
// terms, the even timing of untimed lyrics, and the lookup service's addresses, reply reader and
// the choice among its replies. Pure functions; no state.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LyricLine {
    double time = 0; // seconds from the start of the track
    std::string text;
    bool operator==(const LyricLine&) const = default;
};

struct LyricCandidate {
    std::string title;
    std::string artist;
    double duration = 0;
    std::string synced;
    std::string plain;
    bool operator==(const LyricCandidate&) const = default;
};

namespace Lyrics {

// Sorted by time; equal times keep their order of appearance.
std::vector<LyricLine> parse(std::string_view text);
// The text between one pair of square brackets as seconds ("mm:ss.xx"), when it is a stamp.
std::optional<double> stamp(std::string_view tag);
// The last line whose time is at most `position`; none before the first line or for no lines.
std::optional<std::size_t> index(const std::vector<LyricLine>& lines, double position);
std::string clean(std::string_view title);
std::string mainArtist(std::string_view artist);
// Untimed lines shared out over 8 % (at most 15 s) to 94 % of the track; none up to 20 s.
std::vector<LyricLine> spread(std::string_view plain, double duration);

// Request addresses under `base` (scheme and host, no trailing slash); values percent-encoded so
// that every character arrives unchanged. None when the base is empty.
std::optional<std::string> lookupURL(std::string_view base, std::string_view title, std::string_view artist,
                                     std::string_view album, double duration);
std::optional<std::string> searchURL(std::string_view base, std::string_view title, std::string_view artist);
std::optional<std::string> searchURL(std::string_view base, std::string_view query);
std::string percentEncode(std::string_view value);

// The candidates in a decoded reply: an array of objects, or one object.
std::vector<LyricCandidate> candidates(const nlohmann::ordered_json& reply);
// The first synced, else plain, candidate within 6 s of `duration`, nearest first.
std::optional<LyricCandidate> best(const std::vector<LyricCandidate>& candidates, double duration);

} // namespace Lyrics
