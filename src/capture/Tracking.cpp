#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> tracking(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
