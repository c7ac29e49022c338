/*
 * Reads timed lyrics, and builds and judges the lookups for them. parse splits a text into lines,
 * reads their leading time tags through stamp and returns entries sorted by time, which index
 * searches for a playing position; spread gives untimed text evenly spaced times in the same form.
 * clean and mainArtist shorten titles and artist names, lookupURL and searchURL build addresses,
 * and candidates and best reduce a JSON reply to one choice. The functions share no changing
 * state, and none of them sends a request.
 */
#include "music/Lyrics.h"

#include "base/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Lyrics {
namespace {

using base::text::Space;

// Blanks and tabs are trimmed here; only an end that is not ASCII needs the full Unicode test.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() &&
        (static_cast<unsigned char>(s.front()) >= 0x80 || static_cast<unsigned char>(s.back()) >= 0x80))
        return base::text::trim(s, Space::whitespace);
    return std::string(s);
}

// Every single line-break character ends a piece, so CR LF gives an empty piece between: U+000A
// to U+000D, and U+0085, U+2028 and U+2029 in their UTF-8 forms.
std::vector<std::string_view> lines(std::string_view text) {
    // The pieces are views into the text, which must outlive them. There is at least one piece: an
    // empty text gives one empty piece, and so does the end of a text that closes with a break.
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t width = 0;
        if (c >= 0x0A && c <= 0x0D)
            width = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            width = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                  static_cast<unsigned char>(text[i + 2]) == 0xA9))
            width = 3;
        if (width == 0) {
            ++i;
            continue;
        }
        out.push_back(text.substr(from, i - from));
        i += width;
        from = i;
    }
    out.push_back(text.substr(from));
    return out;
}

// A whole piece in the C notation: sign, digits with an optional point and fraction, exponent.
// Nothing else: no blanks, no "inf" or "nan", no hexadecimal.
std::optional<double> number(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // The number is converted from here, past the sign, because from_chars does not accept a
    // leading plus. The sign is put back at the end.
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
    // not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0;
    const char* begin = s.data() + mantissa;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) {
        if (error != std::errc::result_out_of_range) return std::nullopt;
        value = HUGE_VAL; // an exponent past the range reads as strtod reads it
    }
    return s.front() == '-' ? -value : value;
}

// Searched for anywhere in text that is already lowercased, so new entries must be lowercase. The
// blank at the end of "with " and "from " keeps a word such as "without" from matching.
constexpr std::array<std::string_view, 25> keywords{
    "feat",      "ft.",   "with ",      "remaster", "version", "edit",   "live",   "official", "audio",
    "video",     "lyric", "explicit",   "from ",    "mono",    "stereo", "bonus",  "deluxe",   "acoustic",
    "unplugged", "ost",   "soundtrack", "remix",    "slowed",  "reverb", "sped up"};

bool hasKeyword(std::string_view lowered) {
    return std::any_of(keywords.begin(), keywords.end(),
                       [&](std::string_view k) { return lowered.find(k) != std::string_view::npos; });
}

} // namespace

// Needs exactly two non-empty pieces, both numbers: "01:23.5" gives 1 * 60 + 23.5 = 83.5.
// "01:02:03" has three and fails, and "ar:Name" fails in number. Empty pieces are skipped, so
// "1::30" reads as 90.
std::optional<double> stamp(std::string_view tag) {
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    while (from <= tag.size()) {
        const std::size_t colon = tag.find(':', from);
        const std::size_t end = colon == std::string_view::npos ? tag.size() : colon;
        if (end > from) pieces.push_back(tag.substr(from, end - from));
        if (colon == std::string_view::npos) break;
        from = colon + 1;
    }
    if (pieces.size() != 2) return std::nullopt;
    const auto minutes = number(pieces[0]);
    const auto seconds = number(pieces[1]);
    if (!minutes || !seconds) return std::nullopt;
    return *minutes * 60 + *seconds;
}

std::vector<LyricLine> parse(std::string_view text) {
    std::vector<LyricLine> out;
    for (std::string_view raw : lines(text)) {
        std::string rest = trimmed(raw);
        std::vector<double> times;
        std::string_view view = rest;
        // A line may carry several times: "[00:10][00:50]Hello" gives the same words at 10 and at
        // 50. A closed tag that is not a time is dropped, and a bracket that never closes is left
        // as part of the words.
        while (!view.empty() && view.front() == '[') {
            const std::size_t close = view.find(']');
            if (close == std::string_view::npos) break;
            if (auto t = stamp(view.substr(1, close - 1))) times.push_back(*t);
            view.remove_prefix(close + 1);
        }
        // Lines without a time, such as those holding only an artist or title tag, are left out. A
        // time with no words after it is kept as an entry with empty text.
        if (times.empty()) continue;
        const std::string words = trimmed(view);
        for (double t : times)
            out.push_back(LyricLine{t, words});
    }
    // Stable, so entries with the same time keep their order in the text. index relies on the
    // sorting.
    std::stable_sort(out.begin(), out.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.time < b.time; });
    return out;
}

// Finds the last line whose time is not after the position; the lines must be sorted by time. With
// times 10, 20 and 30, position 25 gives 1 and position 5 gives nullopt. The negated comparison
// turns a NaN position away as well.
std::optional<std::size_t> index(const std::vector<LyricLine>& lines, double position) {
    if (lines.empty() || !(lines.front().time <= position)) return std::nullopt;
    std::size_t lower = 0, upper = lines.size() - 1;
    while (lower < upper) {
        // Rounds up so that the range shrinks each time: with lower 0 and upper 1, rounding down
        // would give middle 0, and lower = middle would repeat forever.
        const std::size_t middle = (lower + upper + 1) / 2;
        if (lines[middle].time > position)
            upper = middle - 1;
        else
            lower = middle;
    }
    return lower;
}

// Takes out bracketed extras first, then cuts a tail after a separator. "Song (Live) [2011
// Remaster]" loses both brackets, and the final trim leaves "Song".
std::string clean(std::string_view title) {
    std::string t(title);
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        for (;;) {
            const std::size_t o = t.find(open);
            if (o == std::string::npos) break;
            const std::size_t c = t.find(close, o + 1);
            if (c == std::string::npos) break;
            const std::string inner = base::text::lower(std::string_view(t).substr(o + 1, c - o - 1));
            // A pair with other words in it stays, and ends the search for this kind of bracket;
            // going on would find the same pair again. An empty pair is removed like one with a
            // keyword.
            if (!inner.empty() && !hasKeyword(inner)) break;
            t.erase(o, c - o + 1);
        }
    }
    for (std::string_view sep :
         {std::string_view(" - "), std::string_view(" \u2013 "), std::string_view(" | ")}) {
        const std::size_t at = t.find(sep);
        if (at == std::string::npos) continue;
        const std::string tail = base::text::lower(std::string_view(t).substr(at + sep.size()));
        // " | " cuts whatever follows it, while the two dashes cut only before a telling word:
        // "Song - Live" becomes "Song", but "Song - Part Two" stays whole.
        if (hasKeyword(tail) || sep == " | " || tail.find("studio") != std::string::npos ||
            tail.find("season") != std::string::npos)
            t.erase(at);
    }
    std::string result = trimmed(t);
    // A title made up only of extras, such as "(Live)", is returned as it came, so a title with
    // text in it never turns empty.
    return result.empty() ? std::string(title) : result;
}

// Each separator is tried on what the earlier ones left, so "A, B & C" is cut to "A" by the comma.
// The blanks around "ft" and "x" keep those letters from cutting inside a word, and case matters.
std::string mainArtist(std::string_view artist) {
    std::string_view a = artist;
    for (std::string_view sep :
         {", ", " & ", " feat. ", " feat ", " ft. ", " ft ", " x ", " X ", " with ", " / ", ";"}) {
        const std::size_t at = a.find(sep);
        if (at != std::string_view::npos) a = a.substr(0, at);
    }
    std::string result = trimmed(a);
    return result.empty() ? std::string(artist) : result;
}

std::vector<LyricLine> spread(std::string_view plain, double duration) {
    std::vector<std::string> kept;
    for (std::string_view raw : lines(plain)) {
        std::string line = trimmed(raw);
        if (!line.empty()) kept.push_back(std::move(line));
    }
    // Written as a negation so that a NaN duration is refused along with one of 20 seconds or
    // less.
    if (kept.empty() || !(duration > 20)) return {};
    // Leaves room at both ends. For 200 seconds and 4 lines the start is min(16, 15) = 15 and the
    // step (188 - 15) / 4 = 43.25, so the lines fall at 15, 58.25, 101.5 and 144.75. The times
    // rise, as index needs.
    const double start = std::min(0.08 * duration, 15.0);
    const double step = (0.94 * duration - start) / double(kept.size());
    std::vector<LyricLine> out;
    out.reserve(kept.size());
    for (std::size_t j = 0; j < kept.size(); ++j)
        out.push_back(LyricLine{start + double(j) * step, std::move(kept[j])});
    return out;
}

// Works on bytes, so a character of several UTF-8 bytes gets one escape for each: "é" becomes
// "%C3%A9". "&" and "=" are escaped too and cannot split a query. The unsigned type keeps both hex
// indexes within 0 to 15.
std::string percentEncode(std::string_view value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> lookupURL(std::string_view base, std::string_view title, std::string_view artist,
                                     std::string_view album, double duration) {
    // An empty base gives no address at all. Otherwise the base should come without a final slash,
    // because the path added below starts with one.
    if (base.empty()) return std::nullopt;
    std::string url = std::string(base) + "/api/get?track_name=" + percentEncode(title) +
                      "&artist_name=" + percentEncode(artist);
    if (!album.empty()) url += "&album_name=" + percentEncode(album);
    // Leaves out a zero, negative, NaN or infinite duration, and the upper bound keeps the value
    // within what llround can return. 215.6 is sent as 216.
    if (duration > 0 && std::isfinite(duration) && duration < 1e15)
        url += "&duration=" + std::to_string(std::llround(duration));
    return url;
}

std::optional<std::string> searchURL(std::string_view base, std::string_view title, std::string_view artist) {
    if (base.empty()) return std::nullopt;
    std::string url = std::string(base) + "/api/search?track_name=" + percentEncode(title);
    // The artist is optional here, while lookupURL puts the field in even when it is empty.
    if (!artist.empty()) url += "&artist_name=" + percentEncode(artist);
    return url;
}

std::optional<std::string> searchURL(std::string_view base, std::string_view query) {
    if (base.empty()) return std::nullopt;
    return std::string(base) + "/api/search?q=" + percentEncode(query);
}

namespace {

// A field that is missing or of the wrong type becomes an empty text or 0 and does not throw. best
// reads a duration of 0 as unknown.
LyricCandidate candidate(const nlohmann::ordered_json& o) {
    const auto text = [&](const char* key) {
        const auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    LyricCandidate c{text("trackName"), text("artistName"), 0, text("syncedLyrics"), text("plainLyrics")};
    if (const auto it = o.find("duration"); it != o.end() && it->is_number()) c.duration = it->get<double>();
    return c;
}

} // namespace

std::vector<LyricCandidate> candidates(const nlohmann::ordered_json& reply) {
    std::vector<LyricCandidate> out;
    if (reply.is_array()) {
        // One element that is not an object rejects the whole array, so the loop below can rely on
        // find. A single object counts as a list of one, and any other JSON value gives an empty
        // list.
        if (!std::all_of(reply.begin(), reply.end(), [](const auto& e) { return e.is_object(); })) return {};
        for (const auto& e : reply)
            out.push_back(candidate(e));
    } else if (reply.is_object()) {
        out.push_back(candidate(reply));
    }
    return out;
}

std::optional<LyricCandidate> best(const std::vector<LyricCandidate>& all, double duration) {
    std::vector<LyricCandidate> kept;
    if (duration > 0) {
        // An unknown duration counts as distance 0, so such a candidate passes the limit and sorts
        // level with an exact match. For a track of 200 seconds, 203 is kept and 207 is dropped.
        const auto distance = [duration](const LyricCandidate& c) {
            return c.duration <= 0 ? 0.0 : std::abs(c.duration - duration);
        };
        for (const auto& c : all)
            if (distance(c) <= 6) kept.push_back(c);
        std::stable_sort(kept.begin(), kept.end(), [&](const LyricCandidate& a, const LyricCandidate& b) {
            return distance(a) < distance(b);
        });
    } else {
        kept = all;
    }
    // Timed lyrics win over closeness: a timed candidate 5 seconds off is taken before a plain one
    // that matches exactly. Within each kind the closest comes first, or the order of the reply if
    // the track's duration is not known.
    for (const auto& c : kept)
        if (!c.synced.empty()) return c;
    for (const auto& c : kept)
        if (!c.plain.empty()) return c;
    return std::nullopt;
}

} // namespace Lyrics
