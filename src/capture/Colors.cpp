#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Numeric.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace ClipDecoder {
namespace {

// Hexadecimal digits as the platform counts them, full-width forms included (these then fail
// to read as a number, and the text is no colour).
bool isHexDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) || (c >= 0xFF41 && c <= 0xFF46);
}

std::string number(int v) {
    std::array<char, 16> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return ec == std::errc() ? std::string(buf.data(), end) : std::string();
}

std::string hexText(int r, int g, int b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (int v : {r, g, b}) {
        out += digits[(v >> 4) & 0xF];
        out += digits[v & 0xF];
    }
    return out;
}

struct Rgb {
    int r, g, b;
};

enum class HexResult { colour, notHex, unreadable };

HexResult readHex(std::u32string_view s, bool hash, Rgb& out) {
    if (s.size() != 6 && s.size() != 3) return HexResult::notHex;
    if (!std::all_of(s.begin(), s.end(), isHexDigit)) return HexResult::notHex;
    if (!hash) {
        if (s.size() != 6) return HexResult::notHex;
        const bool letter =
            std::any_of(s.begin(), s.end(), [](char32_t c) { return base::text::isLetter(c); });
        const bool digit = std::any_of(s.begin(), s.end(), [](char32_t c) { return numeric::isNumeric(c); });
        if (!letter || !digit) return HexResult::notHex;
    }
    std::string six;
    for (char32_t c : s) {
        if (c >= 0x80) return HexResult::unreadable;
        six += static_cast<char>(c);
        if (s.size() == 3) six += static_cast<char>(c);
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(six.data(), six.data() + six.size(), value, 16);
    if (ec != std::errc() || end != six.data() + six.size()) return HexResult::unreadable;
    out = {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
           static_cast<int>(value & 0xFF)};
    return HexResult::colour;
}

// rgb(...), rgba(...): the first three whole numbers found in the text.
std::optional<Rgb> readRgb(std::u32string_view text) {
    std::vector<int> numbers;
    std::u32string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        const auto v = numeric::readInteger(base::text::fromUtf32(piece));
        piece.clear();
        if (v && *v >= 0 && *v <= 1'000'000)
            numbers.push_back(static_cast<int>(*v));
        else if (v)
            numbers.push_back(1'000'001); // reads, but is out of range for any channel
    };
    for (char32_t c : text) {
        if (numeric::isNumeric(c)) {
            piece += c;
        } else {
            flush();
        }
        if (numbers.size() >= 3) break;
    }
    flush();
    if (numbers.size() < 3) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (numbers[i] > 255) return std::nullopt;
    return Rgb{numbers[0], numbers[1], numbers[2]};
}

} // namespace

Hsl hsl(int red, int green, int blue) {
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0;
    double s = 0;
    if (max != min) {
        const double d = max - min;
        s = d / (l > 0.5 ? 2 - max - min : max + min) * 100;
        if (max == r)
            h = 60 * ((g - b) / d + (g < b ? 6 : 0));
        else if (max == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
    }
    return {static_cast<int>(std::round(h)), static_cast<int>(std::round(s)),
            static_cast<int>(std::round(l * 100))};
}

std::optional<Decoded> color(std::string_view input) {
    const std::string trimmed = base::text::trim(input, base::text::Space::whitespace);
    const std::u32string whole = base::text::toUtf32(trimmed);
    std::u32string_view s = whole;
    const bool hash = !s.empty() && s.front() == U'#';
    if (hash) s.remove_prefix(1);

    const bool rgbForm = base::text::lower(trimmed).starts_with("rgb");
    Rgb c{};
    switch (readHex(s, hash, c)) {
    case HexResult::colour:
        break;
    case HexResult::unreadable:
        return std::nullopt;
    case HexResult::notHex: {
        if (!rgbForm) return std::nullopt;
        const auto rgb = readRgb(whole);
        if (!rgb) return std::nullopt;
        c = *rgb;
        break;
    }
    }

    const std::string hex = hexText(c.r, c.g, c.b);
    const Hsl v = hsl(c.r, c.g, c.b);
    const std::string rgbText = "rgb(" + number(c.r) + ", " + number(c.g) + ", " + number(c.b) + ")";
    return Decoded{.kind = Decoded::Kind::color,
                   .title = hex,
                   .detail = rgbText + " · hsl(" + number(v.hue) + ", " + number(v.saturation) + "%, " +
                             number(v.lightness) + "%)",
                   .copy = rgbForm ? hex : rgbText,
                   .hex = hex,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
