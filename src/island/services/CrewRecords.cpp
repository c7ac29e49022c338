#include "island/services/CrewRecords.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace services {

std::string CrewMember::face() const {
    for (const char* known : {"tulo", "jax", "byte", "miso"})
        if (avatar == known) return avatar;
    return "tulo";
}

namespace {

// One formatter per thread, made again whenever the zone asked for (or the system's, for an
// empty one) is another than last time: the work ledger asks every second.
struct DayFormat {
    std::string asked;
    icu::UnicodeString zoneID;
    std::unique_ptr<icu::SimpleDateFormat> format;
};

icu::SimpleDateFormat* dayFormat(const std::string& zone) {
    thread_local DayFormat cached;
    if (cached.format && !zone.empty() && cached.asked == zone) return cached.format.get();
    std::unique_ptr<icu::TimeZone> tz(
        zone.empty() ? icu::TimeZone::createDefault()
                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString id;
    tz->getID(id);
    if (cached.format && cached.zoneID == id) return cached.format.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd"), posix, status);
    if (U_FAILURE(status)) return nullptr;
    // The calendar owns the zone, and the formatter the calendar, once adopted.
    auto calendar = std::make_unique<icu::GregorianCalendar>(tz.release(), posix, status);
    if (U_FAILURE(status)) return nullptr;
    format->adoptCalendar(calendar.release());
    cached.asked = zone;
    cached.zoneID = id;
    cached.format = std::move(format);
    return cached.format.get();
}

} // namespace

std::string crewDayKey(base::WallTime now, const std::string& zone) {
    icu::SimpleDateFormat* format = dayFormat(zone);
    if (!format) return {};
    const double millis = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    icu::UnicodeString out;
    format->format(millis, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

} // namespace services
