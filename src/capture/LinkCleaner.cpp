#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::optional<Decoded> link(std::string_view) {
    return std::nullopt;
}

} // namespace ClipDecoder
