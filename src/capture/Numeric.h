#pragma once
// Character tests and number reading shared by the decoder's detectors. Internal to the library.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ClipDecoder::numeric {

// Has a Unicode numeric type (decimal, digit or numeric: "7", "٣", "²", "½").
bool isNumeric(char32_t c);
// The whole-number value 0..9 of a digit character of any script, else nullopt.
std::optional<int> digitValue(char32_t c);
// A decimal number of ASCII digits with at most one ".", and an optional leading "-"
// ("5", "1.", ".5", "-2.25"); nothing else reads.
std::optional<double> readDecimal(std::string_view s);
// An integer of ASCII digits with an optional leading "+" or "-"; nullopt on overflow.
std::optional<std::int64_t> readInteger(std::string_view s);

} // namespace ClipDecoder::numeric
