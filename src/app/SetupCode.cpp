// Setup codes: the settings record as one line of URL-safe Base64 behind "tulo1:". The decoder
// is our own so that exactly these inputs read: white space anywhere, "-" and "_" or "+" and
// "/", and "=" only at the end. Codes come from web pages and the clipboard, so nothing here
// throws and the work is bounded by the input's size.
#include "app/TuloConfig.h"
#include "base/Text.h"

#include <array>

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> decodeTable() {
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr auto table = decodeTable();

// Standard Base64 with "=" padding, in RFC 4648's strict reading: only the alphabet, "=" only
// as the last one or two characters of the text. The bits below the last whole byte are ignored.
std::optional<std::string> decodeStandard(std::string_view s) {
    if (s.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    while (pad < s.size() && pad < 3 && s[s.size() - 1 - pad] == '=')
        ++pad;
    if (pad > 2) return std::nullopt;
    const std::size_t body = s.size() - pad;
    // One Base64 character holds 6 bits; a single character before the padding holds no byte.
    if (body % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(body / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < body; ++i) {
        const signed char d = table[static_cast<unsigned char>(s[i])];
        if (d < 0) return std::nullopt; // includes a "=" before the end
        bits = (bits << 6) | static_cast<std::uint32_t>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

} // namespace

std::string TuloConfig::base64url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16) |
                                (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                                std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out.push_back(alphabet[(n >> 18) & 63]);
        out.push_back(alphabet[(n >> 12) & 63]);
        out.push_back(alphabet[(n >> 6) & 63]);
        out.push_back(alphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(alphabet[(n >> 18) & 63]);
        out.push_back(alphabet[(n >> 12) & 63]);
        if (rest == 2) out.push_back(alphabet[(n >> 6) & 63]);
    }
    for (char& c : out) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return out;
}

std::optional<std::string> TuloConfig::unbase64url(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 3);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            if (base::text::isSpace(c, base::text::Space::whitespaceAndNewlines)) continue;
            s.push_back(c == '-' ? '+' : c == '_' ? '/' : static_cast<char>(c));
            continue;
        }
        // Outside ASCII only white space (U+0085, U+00A0, U+2028, ...) may appear; it is dropped.
        std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + len > text.size()) return std::nullopt;
        const std::u32string cp = base::text::toUtf32(text.substr(i, len));
        if (cp.size() != 1 || cp[0] == 0xFFFD ||
            !base::text::isSpace(cp[0], base::text::Space::whitespaceAndNewlines))
            return std::nullopt;
        i += len;
    }
    while (s.size() % 4 != 0)
        s.push_back('=');
    return decodeStandard(s);
}

std::string TuloConfig::setupCode() const {
    return std::string(codePrefix) + base64url(base::json::dump(toJson()));
}

std::optional<TuloConfig> TuloConfig::fromPayload(std::string_view text) {
    if (text.size() > maxCodeBytes) return std::nullopt;
    const auto bytes = unbase64url(text);
    if (!bytes) return std::nullopt;
    const auto json = base::json::parse(*bytes);
    if (!json) return std::nullopt;
    return fromJson(*json);
}

std::optional<TuloConfig> TuloConfig::fromSetupCode(std::string_view text) {
    if (text.size() > maxCodeBytes) return std::nullopt;
    const std::string code = base::text::trim(text, base::text::Space::whitespaceAndNewlines);
    if (!std::string_view(code).starts_with(codePrefix)) return std::nullopt;
    return fromPayload(std::string_view(code).substr(codePrefix.size()));
}
