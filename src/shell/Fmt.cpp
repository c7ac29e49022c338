/*
 * Turns durations, byte counts and dates into short display strings. Both duration texts pass
 * their input through one clamping conversion to whole seconds and then split it by integer
 * division. Byte counts are scaled and rounded in integers, so no binary fraction error reaches
 * the text. Ages are worded from the difference of two times up to one day; beyond that ICU
 * formats the date itself.
 */
#include "shell/Fmt.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace Fmt {
namespace {

// Rounding a count near 9.2e18 at two decimals multiplies it by 200, about 1.8e21, which is past
// what 64 bits hold.
__extension__ typedef unsigned __int128 Wide;

// Seconds as a whole number the texts can hold; not-a-number counts as zero and infinities
// are held at a hundred thousand years.
std::int64_t wholeSeconds(double v) {
    constexpr double cap = 3.2e12;
    // NaN compares false with both bounds below and would reach the cast, whose result is
    // undefined for it.
    if (std::isnan(v)) return 0;
    if (v > cap) return static_cast<std::int64_t>(cap);
    if (v < -cap) return -static_cast<std::int64_t>(cap);
    return static_cast<std::int64_t>(v);
}

std::string twoDigits(std::int64_t v) {
    std::string s = std::to_string(v);
    return v < 10 ? "0" + s : s;
}

} // namespace

std::string clock(double seconds) {
    // Rounding comes before the split so that a carry reaches every field: 3599.5 becomes 3600 and
    // shows "1:00:00", not "59:60".
    const std::int64_t r = wholeSeconds(std::isfinite(seconds) ? std::round(seconds) : seconds);
    const std::int64_t s = r < 0 ? 0 : r;
    if (s < 3600) return std::to_string(s / 60) + ":" + twoDigits(s % 60);
    return std::to_string(s / 3600) + ":" + twoDigits(s % 3600 / 60) + ":" + twoDigits(s % 60);
}

std::string span(double seconds) {
    const std::int64_t t = wholeSeconds(seconds); // the cast truncates toward zero
    const std::int64_t s = t < 0 ? 0 : t;
    if (t >= 86400) return std::to_string(s / 86400) + "d " + std::to_string(s % 86400 / 3600) + "h";
    if (s % 86400 >= 3600)
        return std::to_string(s % 86400 / 3600) + "h " + std::to_string(s % 3600 / 60) + "m";
    // Only spans under an hour get here. Seconds 1 to 119 give "1m", 120 gives "2m", and 0.9 was
    // truncated to 0 and gives "0m".
    const std::int64_t minutes = t < 1 ? 0 : (s % 3600 <= 119 ? 1 : s % 3600 / 60);
    return std::to_string(minutes) + "m";
}

std::string bytes(std::int64_t count) {
    if (count == 0) return "Zero KB";
    const bool negative = count < 0;
    // The magnitude of INT64_MIN does not fit an int64; unsigned holds every magnitude.
    const std::uint64_t n =
        negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
    const std::string sign = negative ? "-" : "";
    if (n < 1000) return sign + std::to_string(n) + (n == 1 ? " byte" : " bytes");

    // Units of 1000; kilobytes show no decimals, megabytes one, larger units two. A value that
    // rounds up to 1000 of a unit is shown in the next one ("1 MB", never "1000 KB").
    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<int, 6> decimals{0, 1, 2, 2, 2, 2};
    Wide divisor = 1000;
    for (std::size_t u = 0; u < units.size(); ++u, divisor *= 1000) {
        const int d = decimals[u];
        Wide scale = 1;
        for (int i = 0; i < d; ++i)
            scale *= 10;
        // Round half up at the shown precision.
        const Wide shown = (static_cast<Wide>(n) * scale * 2 + divisor) / (divisor * 2);
        // 999,500 rounds to 1000 KB, so the loop goes on and the next pass gives "1 MB"; 999,499
        // stays "999 KB". The last unit has no successor and takes whatever is left.
        if (shown >= 1000 * scale && u + 1 < units.size()) continue;
        auto whole = static_cast<std::uint64_t>(shown / scale);
        auto frac = static_cast<std::uint64_t>(shown % scale);
        std::string text = std::to_string(whole);
        if (frac != 0) {
            std::string digits = std::to_string(frac);
            // Restores the leading zeros lost in the number: 1,050,000,000 has frac 5, padded to
            // "05", giving "1.05 GB". Trailing zeros then go, so "50" shows as "5".
            digits.insert(0, static_cast<std::size_t>(d) - digits.size(), '0');
            while (!digits.empty() && digits.back() == '0')
                digits.pop_back();
            text += "." + digits;
        }
        return sign + text + " " + units[u];
    }
    return {};
}

std::string ago(base::WallTime date, base::WallTime now, const std::string& locale,
                const std::string& timeZone) {
    const double e = std::chrono::duration<double>(now - date).count();
    // A date later than now gives a negative age and also lands here.
    if (e < 60) return "just now";
    if (e < 3600) return std::to_string(static_cast<std::int64_t>(e / 60)) + "m ago";
    if (e < 86400) return std::to_string(static_cast<std::int64_t>(e / 3600)) + "h ago";

    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, loc));
    if (!format) return {};
    // The format takes ownership of the zone. ICU answers an unknown id with a zone that behaves
    // as GMT, not with null.
    if (!timeZone.empty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(ms), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace Fmt
