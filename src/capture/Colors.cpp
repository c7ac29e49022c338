#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> color(std::string_view) {
    return std::nullopt;
}
Hsl hsl(int, int, int) {
    return {0, 0, 0};
}

} // namespace ClipDecoder
