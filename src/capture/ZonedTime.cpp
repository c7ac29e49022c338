/*
 * Turns text such as "3:30 pm PT" into the matching time in the user's zone. The last word picks
 * the zone through `zoneFor` and the words before it go to `parseClock`. One `ZoneKit` then
 * resolves that wall time to an instant and a second one shows the instant locally. Text that
 * fails at one of these steps gives no result. The kits' calendars are shared, mutable state, so
 * each is set anew before it is read.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Numeric.h"
#include "capture/ZoneKit.h"

#include <vector>

namespace ClipDecoder {
namespace {

// Empty pieces are dropped, so doubled, leading or trailing separators add nothing. The pieces are
// views into `s`, whose characters must outlive them.
std::vector<std::string_view> splitAt(std::string_view s, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t end = std::min(s.find(separator, start), s.size());
        if (end > start) pieces.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

UDate toUDate(std::chrono::system_clock::time_point t) {
    return static_cast<UDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

} // namespace

// Matches only a lower-case suffix, so the caller lowers the text first.
std::optional<Clock> parseClock(std::string_view text) {
    int offset = -1; // -1: a 24-hour clock
    if (text.ends_with("am")) {
        offset = 0;
        text.remove_suffix(2);
    } else if (text.ends_with("pm")) {
        offset = 12;
        text.remove_suffix(2);
    }
    const auto pieces = splitAt(text, ':');
    if (pieces.empty() || pieces.size() > 2) return std::nullopt;
    const auto hour = numeric::readInteger(pieces[0]);
    if (!hour) return std::nullopt;
    std::int64_t minute = 0;
    if (pieces.size() == 2) {
        const auto m = numeric::readInteger(pieces[1]);
        if (!m || *m < 0 || *m > 59) return std::nullopt;
        minute = *m;
    }
    if (offset >= 0) {
        if (*hour < 1 || *hour > 12) return std::nullopt;
        // Hour 12 counts as 0 before the offset is added: 12am is 0 + 0, 12pm is 0 + 12 and 3pm is
        // 3 + 12.
        return Clock{static_cast<int>(*hour == 12 ? 0 : *hour) + offset, static_cast<int>(minute)};
    }
    // Without am or pm the minutes are required: "15:00" is a time, a bare "15" is not.
    if (pieces.size() != 2 || *hour < 0 || *hour > 23) return std::nullopt;
    return Clock{static_cast<int>(*hour), static_cast<int>(minute)};
}

std::optional<Decoded> zonedTime(std::string_view text, std::chrono::system_clock::time_point now,
                                 std::string_view localZone) {
    std::string lowered = base::text::lower(text);
    // Makes "p.m." the "pm" that `parseClock` matches. The words are views into `lowered`, so it
    // must not change after this.
    std::erase(lowered, '.');
    std::vector<std::string_view> words;
    for (std::string_view w : splitAt(lowered, ' ')) {
        if (w == "at" || w == "in") continue;
        words.push_back(w);
        if (words.size() > 4) return std::nullopt;
    }
    if (words.size() < 2) return std::nullopt;

    const auto zoneId = zoneFor(words.back());
    if (!zoneId) return std::nullopt;
    // Joined without spaces, so that "3 pm pt" hands "3pm" to `parseClock`.
    std::string joined;
    for (std::size_t k = 0; k + 1 < words.size(); ++k)
        joined += words[k];
    const auto clock = parseClock(joined);
    if (!clock) return std::nullopt;

    const auto there = ZoneKit::named(*zoneId);
    const auto here = ZoneKit::local(localZone);
    if (!there || !here) return std::nullopt;

    // That wall-clock time on today's date in the named zone.
    const UDate nowDate = toUDate(now);
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar& cal = there->calendar();
    // "Today" is the named zone's date, which can differ from the user's.
    cal.setTime(nowDate, status);
    const int32_t year = cal.get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = cal.get(UCAL_MONTH, status);
    const int32_t day = cal.get(UCAL_DATE, status);
    // Drops the seconds, milliseconds and other fields left by `setTime`, which would otherwise
    // leak into the result.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, year);
    cal.set(UCAL_MONTH, month);
    cal.set(UCAL_DATE, day);
    cal.set(UCAL_HOUR_OF_DAY, clock->hour);
    cal.set(UCAL_MINUTE, clock->minute);
    const UDate moment = cal.getTime(status);
    // ICU calls do nothing once `status` holds a failure, so one check covers the whole run.
    if (U_FAILURE(status)) return std::nullopt;

    // May be the same calendar as `cal` when both zones match, so `moment` has to be taken before
    // this.
    icu::GregorianCalendar& mine = here->calendar();
    mine.setTime(nowDate, status);
    // Julian days are consecutive, so the difference also holds across a month or year end. At
    // 10:00 on a Monday in a London winter, "3am tokyo" is Sunday 18:00 there: -1, "6:00 PM
    // yesterday".
    const int32_t today = mine.get(UCAL_JULIAN_DAY, status);
    mine.setTime(moment, status);
    const int32_t thatDay = mine.get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status)) return std::nullopt;

    std::string title = here->clock(moment);
    if (title.empty()) return std::nullopt;
    if (thatDay - today == -1)
        title += " yesterday";
    else if (thatDay - today == 1)
        title += " tomorrow";

    std::string abbreviation = here->abbreviation(moment);
    if (abbreviation.empty()) abbreviation = "your time";
    return Decoded{.kind = Decoded::Kind::time,
                   .title = title,
                   .detail = base::text::trim(text, base::text::Space::whitespace) + " in " + abbreviation,
                   .copy = title,
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
