#pragma once
// A colour as sRGB components in 0...1 with opacity, free of any toolkit so that rules code
// can carry colours; views turn it into a QColor with toQColor().
#include <cstdint>
#include <string_view>

class QColor;

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    bool operator==(const Color&) const = default;

    // The colour of a hex text such as "#FF5A5F". Never fails: a text that is not a base-16
    // number gives #C6B6FF. The text is read as a number, not as digit pairs, so "#FFF" is
    // red 0, green 15, blue 255, and only the lowest 24 bits count ("-1" is white).
    static constexpr Color hex(std::string_view text);
    static constexpr Color white(double opacity = 1) { return {1, 1, 1, opacity}; }

    static constexpr std::uint32_t fallbackRgb = 0xC6B6FF;
};

QColor toQColor(const Color& c);

namespace color_detail {

// A signed 64-bit base-16 number with an optional sign; false when empty, malformed or too big.
constexpr bool parseHex64(std::string_view s, std::int64_t& out) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // Magnitude limit: 2^63 - 1 for positive values, 2^63 for negative ones.
    const std::uint64_t limit = negative ? (std::uint64_t{1} << 63) : (std::uint64_t{1} << 63) - 1;
    std::uint64_t value = 0;
    for (const char c : s) {
        std::uint64_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint64_t>(c - 'a') + 10;
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint64_t>(c - 'A') + 10;
        else
            return false;
        if (value > (limit - digit) / 16) return false;
        value = value * 16 + digit;
    }
    // Two's complement of the magnitude: the low bits are what the colour keeps.
    out = static_cast<std::int64_t>(negative ? ~value + 1 : value);
    return true;
}

} // namespace color_detail

constexpr Color Color::hex(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    std::int64_t value = 0;
    const std::uint64_t rgb =
        color_detail::parseHex64(text, value) ? static_cast<std::uint64_t>(value) & 0xFFFFFF : fallbackRgb;
    return {static_cast<double>((rgb >> 16) & 0xFF) / 255.0, static_cast<double>((rgb >> 8) & 0xFF) / 255.0,
            static_cast<double>(rgb & 0xFF) / 255.0, 1.0};
}
