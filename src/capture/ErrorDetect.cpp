#include "capture/ClipDecoder.h"

namespace ClipDecoder {

bool looksLikeError(std::string_view) {
    return false;
}

} // namespace ClipDecoder
