#pragma once
// Prepared ICU objects for one time zone: the zone, a Gregorian calendar and the en_US date
// formatters the decoder shows. Building a formatter costs far more than using one, so each
// thread keeps a small cache of kits by zone id. Internal to the library.
#include <memory>
#include <string>
#include <string_view>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace ClipDecoder {

class ZoneKit {
public:
    // The kit of an IANA zone id; nullptr when ICU does not know the id. Kits are shared
    // pointers so that a caller may hold two while the cache makes room for a third.
    static std::shared_ptr<ZoneKit> named(std::string_view id);
    // The user's zone: an id ICU does not know reads as UTC.
    static std::shared_ptr<ZoneKit> local(std::string_view id);

    const icu::TimeZone& zone() const { return *zone_; }
    // Set to this zone. Wall times in a daylight-saving gap move forward by the gap (2:30 becomes
    // 3:30 daylight time); a repeated wall time resolves to its first occurrence (daylight time).
    icu::GregorianCalendar& calendar() { return *calendar_; }

    // "EEE d MMM yyyy, h:mm a", "h:mm a" and the zone's short name ("PST", "GMT+9") at `when`.
    std::string stamp(UDate when);
    std::string clock(UDate when);
    std::string abbreviation(UDate when);

    explicit ZoneKit(std::unique_ptr<icu::TimeZone> zone);

private:
    std::string formatWith(std::unique_ptr<icu::SimpleDateFormat>& format, int pattern, UDate when);

    std::unique_ptr<icu::TimeZone> zone_;
    std::unique_ptr<icu::GregorianCalendar> calendar_;
    std::unique_ptr<icu::SimpleDateFormat> stamp_, clock_, abbreviation_;
};

} // namespace ClipDecoder
