#include "capture/ClipDecoder.h"

namespace ClipDecoder {

std::string format(double) {
    return {};
}

} // namespace ClipDecoder
