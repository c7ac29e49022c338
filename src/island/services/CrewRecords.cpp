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

std::string crewDayKey(base::WallTime now, const std::string& zone) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale posix("en_US_POSIX");
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd"), posix, status);
    if (U_FAILURE(status)) return {};
    // The calendar owns the zone, and the formatter the calendar, once adopted.
    icu::TimeZone* tz = zone.empty() ? icu::TimeZone::createDefault()
                                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
    auto calendar = std::make_unique<icu::GregorianCalendar>(tz, posix, status);
    if (U_FAILURE(status)) return {};
    format.adoptCalendar(calendar.release());
    const double millis = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    icu::UnicodeString out;
    format.format(millis, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

} // namespace services
