#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> json(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
