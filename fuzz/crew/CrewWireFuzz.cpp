// Any bytes as a crew server's reply, a board and a typed code: nothing throws, a board that
// reads is written back and reads the same, and a cleaned code is always six of A–Z and 0–9.
#include "crew/CrewRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    (void)crew::readReply(raw);
    if (const auto board = crew::readBoard(raw)) {
        const std::string again = crew::encode(crew::toJson(*board));
        // Texts that are not UTF-8 cannot be written; everything else comes back whole.
        if (!again.empty() && crew::readBoard(again) != board) std::abort();
    }
    if (const auto code = crew::cleanCode(raw); code && !crew::validCode(*code)) std::abort();
    (void)crew::oneLine(raw, 200);
    (void)crew::apiBase(raw, true);
    return 0;
}
