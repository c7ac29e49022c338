/*
 * Converts between time points and fixed-width ISO 8601 text. Writing gives UTC in whole seconds;
 * reading also takes a numeric offset and converts it to UTC. Both directions share the same two
 * limits, but writing clamps to them while reading refuses what lies outside.
 */
#include "shell/IsoDate.h"

#include <algorithm>
#include <cstdint>

namespace isodate {
namespace {

using namespace std::chrono;

// Fills from the right and leaves zeros in front: 5 at width 2 gives "05". Digits beyond the width
// would be dropped, so callers keep values within it.
void put(std::string& out, std::int64_t v, int width) {
    std::string digits(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && v > 0; --i, v /= 10)
        digits[static_cast<std::size_t>(i)] = char('0' + v % 10);
    out += digits;
}

// Accepts digits only, so a sign or space inside a field makes the whole text invalid.
std::optional<int> digitsAt(std::string_view s, std::size_t pos, std::size_t count) {
    if (pos + count > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

Time earliest() {
    return Time{sys_days{year{1} / January / 1}};
}

Time latest() {
    return Time{sys_days{year{9999} / December / 31} + hours{23} + minutes{59} + seconds{59}};
}

std::string format(Time t) {
    // Clamping keeps the year within four digits. Floor rounds down before 1970 too, so the time
    // of day is not negative: one second before the epoch gives 1969-12-31T23:59:59Z.
    const auto secs = floor<seconds>(std::clamp(t, earliest(), latest()));
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> time{secs - days};
    std::string out;
    out.reserve(20);
    put(out, static_cast<int>(ymd.year()), 4);
    out += '-';
    put(out, static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    put(out, static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    put(out, time.hours().count(), 2);
    out += ':';
    put(out, time.minutes().count(), 2);
    out += ':';
    put(out, time.seconds().count(), 2);
    out += 'Z';
    return out;
}

std::optional<Time> parse(std::string_view s) {
    // Length 20 ends in "Z" and 25 in an offset such as "+02:00". This check must come first, as
    // the fixed positions below are read without bounds checks.
    if (s.size() != 20 && s.size() != 25) return std::nullopt;
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
    const auto y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    const auto h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
    if (!y || !mo || !d || !h || !mi || !se) return std::nullopt;
    if (*h > 23 || *mi > 59 || *se > 59) return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // Refuses days the calendar lacks, such as 2023-02-29, as well as month 13 or day 0.
    if (!ymd.ok()) return std::nullopt;
    int offsetMinutes = 0;
    if (s.size() == 20) {
        if (s[19] != 'Z') return std::nullopt;
    } else {
        if ((s[19] != '+' && s[19] != '-') || s[22] != ':') return std::nullopt;
        const auto oh = digitsAt(s, 20, 2), om = digitsAt(s, 23, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        offsetMinutes = (*oh * 60 + *om) * (s[19] == '-' ? -1 : 1);
    }
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00:00+02:00
    // becomes 10:00 UTC, and 12:00:00-05:30 becomes 17:30.
    const Time utc{sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*se} - minutes{offsetMinutes}};
    // Year 0000, or an offset that moves the moment past either end, has no stored form.
    if (utc < earliest() || utc > latest()) return std::nullopt;
    return utc;
}

} // namespace isodate
