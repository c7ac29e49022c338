#pragma once
// Counts shown in the decoder's texts are plain decimals ("60 words", "3 items"), written
// without the process locale. Internal to the copy decoder.
#include <charconv>
#include <cstddef>
#include <string>

namespace ClipDecoder {

inline std::string decimal(std::size_t n) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return std::string(buffer, end);
}

} // namespace ClipDecoder
