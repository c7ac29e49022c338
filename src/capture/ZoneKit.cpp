/*
 * Formats moments in a named time zone, reusing the costly ICU objects. named() and local() fetch
 * a kit from a per-thread cache, and the kit makes each of its formats on first use by cloning a
 * per-thread prototype. Kits change while formatting and take no lock, so use one only on the
 * thread that fetched it.
 */
#include "capture/ZoneKit.h"

#include <array>
#include <map>

namespace ClipDecoder {
namespace {

constexpr std::size_t cacheLimit = 32;
// The positions matter: stamp, clock and abbreviation pass 0, 1 and 2.
constexpr std::array<const char16_t*, 3> patterns{u"EEE d MMM yyyy, h:mm a", u"h:mm a", u"z"};

// One prototype per pattern and thread; kits clone them, which is far cheaper than parsing
// the pattern and loading the locale's symbols again.
const icu::SimpleDateFormat* prototype(int pattern) {
    thread_local std::array<std::unique_ptr<icu::SimpleDateFormat>, patterns.size()> made;
    auto& slot = made[static_cast<std::size_t>(pattern)];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString(patterns[static_cast<std::size_t>(pattern)]), icu::Locale("en", "US"), status);
        // The slot stays empty on failure, so the next call tries again.
        if (U_FAILURE(status)) return nullptr;
        slot = std::move(f);
    }
    return slot.get();
}

std::shared_ptr<ZoneKit> lookup(std::string_view id) {
    thread_local std::map<std::string, std::shared_ptr<ZoneKit>, std::less<>> kits;
    if (const auto it = kits.find(id); it != kits.end()) return it->second;

    const icu::UnicodeString uid =
        icu::UnicodeString::fromUTF8(icu::StringPiece(id.data(), static_cast<int32_t>(id.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(uid));
    icu::UnicodeString got;
    // ICU answers an unrecognised id with its "unknown" zone instead of null, so the id has to be
    // compared. Failures are not cached.
    if (!zone || zone->getID(got) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;

    auto kit = std::make_shared<ZoneKit>(std::move(zone));
    // Emptying the whole cache is enough as a bound; kits still in use live on through their
    // shared_ptr. Doing it after the emplace would drop the new kit too.
    if (kits.size() >= cacheLimit) kits.clear();
    kits.emplace(std::string(id), kit);
    return kit;
}

} // namespace

ZoneKit::ZoneKit(std::unique_ptr<icu::TimeZone> zone) : zone_(std::move(zone)) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_ = std::make_unique<icu::GregorianCalendar>(*zone_, icu::Locale("en", "US"), status);
    // A wall time skipped by a clock change moves forward (2:30 becomes 3:30), and one that occurs
    // twice means its first occurrence.
    calendar_->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    calendar_->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
}

std::shared_ptr<ZoneKit> ZoneKit::named(std::string_view id) {
    // The length limit also keeps the int32_t cast in lookup in range.
    if (id.empty() || id.size() > 64) return nullptr;
    return lookup(id);
}

// An empty, overlong or unknown id falls back to UTC.
std::shared_ptr<ZoneKit> ZoneKit::local(std::string_view id) {
    if (auto kit = named(id)) return kit;
    return lookup("Etc/UTC");
}

std::string ZoneKit::formatWith(std::unique_ptr<icu::SimpleDateFormat>& format, int pattern, UDate when) {
    if (!format) {
        const icu::SimpleDateFormat* proto = prototype(pattern);
        if (proto == nullptr) return {};
        format.reset(proto->clone());
        // The zone is set on the clone because the prototype is shared by the kits of this thread.
        format->setTimeZone(*zone_);
    }
    icu::UnicodeString out;
    format->format(when, out);
    std::string text;
    return out.toUTF8String(text);
}

std::string ZoneKit::stamp(UDate when) {
    return formatWith(stamp_, 0, when);
}
std::string ZoneKit::clock(UDate when) {
    return formatWith(clock_, 1, when);
}
std::string ZoneKit::abbreviation(UDate when) {
    return formatWith(abbreviation_, 2, when);
}

} // namespace ClipDecoder
