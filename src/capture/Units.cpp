#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> unit(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
