#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> zonedTime(std::string_view, std::chrono::system_clock::time_point, std::string_view) {
    return std::nullopt;
}
std::optional<Clock> parseClock(std::string_view) {
    return std::nullopt;
}
std::optional<std::string> zoneFor(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
