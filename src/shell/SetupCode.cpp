// Setup codes: the settings record as one line of URL-safe Base64 behind "tulo1:". The decoder
// is our own so that exactly these inputs read: white space anywhere, "-" and "_" or "+" and
// "/", and "=" only at the end. Codes come from web pages and the clipboard, so nothing here
// throws and the work is bounded by the input's size.
#include "shell/TuloConfig.h"
#include "base/Text.h"

#include <array>

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What each byte is to the reader: a digit of the alphabet (0...63, both the URL-safe "-" and
// "_" and the standard "+" and "/"), ASCII white space, padding, the start of a longer UTF-8
// sequence, or refused.
enum : unsigned char { space = 64, pad, multibyte, refused };

constexpr std::array<unsigned char, 256> classTable() {
    std::array<unsigned char, 256> t{};
    for (auto& v : t)
        v = refused;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    t['-'] = 62;
    t['_'] = 63;
    for (unsigned char c : {'\t', '\n', '\v', '\f', '\r', ' '})
        t[c] = space;
    t['='] = pad;
    for (int c = 0x80; c < 0x100; ++c)
        t[static_cast<std::size_t>(c)] = multibyte;
    return t;
}
constexpr auto classes = classTable();

// Non-ASCII white space (U+0085, U+00A0, U+2028, ...) at text[i]: its length, or 0.
std::size_t unicodeSpaceAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > text.size()) return 0;
    const std::u32string cp = base::text::toUtf32(text.substr(i, len));
    if (cp.size() != 1 || cp[0] == 0xFFFD ||
        !base::text::isSpace(cp[0], base::text::Space::whitespaceAndNewlines))
        return 0;
    return len;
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

// In one pass: map "-" and "_", drop white space, complete the padding and decode strictly
// (only the alphabet, "=" only at the end and at most two of them, the bits below the last
// whole byte ignored).
std::optional<std::string> TuloConfig::unbase64url(std::string_view text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    const auto* p = begin;
    std::size_t digits = 0;
    std::size_t pads = 0;
    std::uint32_t bits = 0;
    int count = 0;
    while (p < end) {
        // Four digits at a byte boundary make three bytes: the common case, taken whole.
        if (count == 0 && pads == 0) {
            while (end - p >= 4) {
                const unsigned a = classes[p[0]], b = classes[p[1]], c = classes[p[2]], d = classes[p[3]];
                if ((a | b | c | d) >= 64) break;
                const std::uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
                dst[0] = static_cast<unsigned char>(n >> 16);
                dst[1] = static_cast<unsigned char>(n >> 8);
                dst[2] = static_cast<unsigned char>(n);
                dst += 3;
                p += 4;
                digits += 4;
            }
            if (p == end) break;
        }
        const unsigned char k = classes[*p];
        if (k < 64) {
            if (pads > 0) return std::nullopt; // "=" before the end
            bits = (bits << 6) | k;
            count += 6;
            if (count >= 8) {
                count -= 8;
                *dst++ = static_cast<unsigned char>(bits >> count);
            }
            ++digits;
            ++p;
        } else if (k == space) {
            ++p;
        } else if (k == pad) {
            ++pads;
            ++p;
        } else if (k == multibyte) {
            const std::size_t len = unicodeSpaceAt(text, static_cast<std::size_t>(p - begin));
            if (len == 0) return std::nullopt;
            p += len;
        } else {
            return std::nullopt;
        }
    }
    // The "=" that completing the last group of four would add.
    pads += (4 - (digits + pads) % 4) % 4;
    if (pads > 2) return std::nullopt;
    out.resize(static_cast<std::size_t>(dst - reinterpret_cast<unsigned char*>(out.data())));
    return out;
}

std::string TuloConfig::setupCode() const {
    return std::string(codePrefix) + base64url(base::json::dump(toJson()));
}

std::optional<TuloConfig> TuloConfig::fromPayload(std::string_view text) {
    if (text.size() > maxCodeBytes) return std::nullopt;
    const auto bytes = unbase64url(text);
    if (!bytes) return std::nullopt;
    return fromJsonText(*bytes);
}

std::optional<TuloConfig> TuloConfig::fromSetupCode(std::string_view text) {
    if (text.size() > maxCodeBytes) return std::nullopt;
    // Only the leading white space needs trimming here: the payload reader drops white space
    // anywhere, the trailing run included.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (classes[c] == space) {
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? unicodeSpaceAt(text, i) : 0) {
            i += n;
        } else {
            break;
        }
    }
    text.remove_prefix(i);
    if (!text.starts_with(codePrefix)) return std::nullopt;
    return fromPayload(text.substr(codePrefix.size()));
}
