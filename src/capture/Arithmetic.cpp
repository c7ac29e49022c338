#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> math(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
