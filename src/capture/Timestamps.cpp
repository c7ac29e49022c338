#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Numeric.h"
#include "capture/ZoneKit.h"

#include <algorithm>

namespace ClipDecoder {
namespace {

// Moments after 2001-01-01 00:00:00 UTC and before 2040-01-01 00:00:00 UTC, both excluded:
// other numbers of ten or thirteen digits are more likely ids or amounts than times.
constexpr double earliest = 978'307'200;
constexpr double latest = 2'208'988'800;

} // namespace

std::optional<Decoded> timestamp(std::string_view text, std::string_view localZone) {
    const std::u32string chars = base::text::toUtf32(text);
    if (chars.size() != 10 && chars.size() != 13) return std::nullopt;
    if (!std::all_of(chars.begin(), chars.end(), numeric::isNumeric)) return std::nullopt;
    // Digits of other scripts are numeric but do not read as a number.
    if (text.size() != chars.size()) return std::nullopt;
    const auto value = numeric::readInteger(text);
    if (!value) return std::nullopt;

    const bool millis = chars.size() == 13;
    const double seconds = millis ? static_cast<double>(*value) / 1000 : static_cast<double>(*value);
    if (!(seconds > earliest && seconds < latest)) return std::nullopt;

    const auto kit = ZoneKit::local(localZone);
    if (!kit) return std::nullopt;
    const UDate when = millis ? static_cast<double>(*value) : seconds * 1000;
    const std::string title = kit->stamp(when);
    if (title.empty()) return std::nullopt;
    return Decoded{.kind = Decoded::Kind::timestamp,
                   .title = title,
                   .detail = "Unix time " + std::string(text),
                   .copy = title,
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
