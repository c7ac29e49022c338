#include "shell/IsoDate.h"

#include <chrono>
#include <cstdint>

namespace isodate {
namespace {

using namespace std::chrono;

void put(std::string& out, std::int64_t v, int width) {
    std::string digits(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0 && v > 0; --i, v /= 10)
        digits[static_cast<std::size_t>(i)] = char('0' + v % 10);
    out += digits;
}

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

std::string format(base::WallTime t) {
    const auto secs = floor<seconds>(t);
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> time{secs - days};
    const int y = static_cast<int>(ymd.year());
    std::string out;
    out.reserve(20);
    // The clock's nanosecond range (years 1677 to 2262) always fits four digits.
    put(out, y, 4);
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

std::optional<base::WallTime> parse(std::string_view s) {
    if (s.size() != 20 && s.size() != 25) return std::nullopt;
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
    const auto y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    const auto h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
    if (!y || !mo || !d || !h || !mi || !se) return std::nullopt;
    if (*h > 23 || *mi > 59 || *se > 59) return std::nullopt;
    // Beyond the clock's nanosecond range (1677 to 2262) a time point would overflow.
    if (*y < 1678 || *y > 2261) return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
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
    const auto local = sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*se};
    return base::WallTime{local - minutes{offsetMinutes}};
}

} // namespace isodate
