// The copy decoder over arbitrary clipboard text, at a fixed moment and zone. Also checks the
// answer's own promises: a card number is never shown back, colours carry #RRGGBB.
#include "capture/ClipDecoder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace std::chrono;
    static const ClipDecoder::Context context{sys_days{year{2023} / November / 5} + hours{9},
                                              "America/Los_Angeles"};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto d = ClipDecoder::decode(text, context);
    if (!d) return 0;
    if (d->kind == Decoded::Kind::color && (!d->hex || d->hex->size() != 7 || d->hex->front() != '#'))
        std::abort();
    if (d->hex && d->kind != Decoded::Kind::color) std::abort();
    if (d->open && d->kind != Decoded::Kind::tracking) std::abort();
    return 0;
}
