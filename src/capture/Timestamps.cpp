#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> timestamp(std::string_view, std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
