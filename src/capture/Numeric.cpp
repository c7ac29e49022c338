/*
 * Classifies characters by their Unicode numeric properties and reads strict ASCII numbers. The
 * character tests accept other scripts while the two readers do not, so text that passes isNumeric
 * can still fail to read. Both readers must consume the whole text or they give nullopt.
 */
#include "capture/Numeric.h"

#include <charconv>
#include <cmath>
#include <unicode/uchar.h>

namespace ClipDecoder::numeric {

bool isNumeric(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<int> digitValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c < 0x80) return std::nullopt;
    const double v = u_getNumericValue(static_cast<UChar32>(c));
    // Fractions such as "½" and values past 9 such as "Ⅻ" are numeric but are no single digit.
    if (v == U_NO_NUMERIC_VALUE || v < 0 || v > 9 || v != std::floor(v)) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> readDecimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    bool digit = false;
    bool point = false;
    // The shape is checked first because from_chars would also accept "inf" and "nan".
    for (std::size_t j = i; j < s.size(); ++j) {
        if (s[j] >= '0' && s[j] <= '9') {
            digit = true;
        } else if (s[j] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digit) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::nullopt;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<std::int64_t> readInteger(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes "-" but not "+", hence the removal; without this test "+-5" would read
        // as -5.
        if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

} // namespace ClipDecoder::numeric
