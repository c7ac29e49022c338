#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> textStats(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
