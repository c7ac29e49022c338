/*
 * Turns the raw bytes of a drag into drop items by walking the target's preferred types in order.
 * `read` asks the offer for one type at a time, hands address lists to `uriList` or `mozUrls` and
 * then through `fromAddress`, and wraps pictures and text directly. The first type that yields an
 * item ends the walk, as does a type over its bound, while a type that yields nothing passes the
 * turn to the next. No state is kept between calls.
 */
#include "island/DropRead.h"

#include "base/Text.h"

#include <algorithm>

namespace DropRead {

namespace {

using services::DropItem;

constexpr std::string_view uriListType = "text/uri-list";
constexpr std::string_view mozUrlType = "text/x-moz-url";

bool isImage(std::string_view type) {
    return type == "image/png" || type == "image/jpeg" || type == "application/x-qt-image";
}

bool isText(std::string_view type) {
    return type == "text/plain;charset=utf-8" || type == "text/plain";
}

// The result is a view into the caller's buffer, so it must not outlive it. Carriage returns go at
// both ends, which lets the callers split on '\n' alone and still accept CRLF lines; a NUL is
// dropped only at the tail.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

bool schemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Adds the addresses as items; false when there are more than the bound allows.
bool addAddresses(const std::vector<std::string>& addresses, const Limits& limits,
                  std::vector<DropItem>& out) {
    // The count is taken before unusable addresses are dropped, so with the default limit 501
    // lines refuse the drop even if some of them would have given no item.
    if (addresses.size() > limits.urls) return false;
    for (const auto& a : addresses)
        if (auto item = fromAddress(a)) out.push_back(std::move(*item));
    return true;
}

} // namespace

const std::vector<std::string>& types(Target target) {
    // The order is the preference `read` follows: links come before pictures and pictures before
    // text, so a dragged link that also offers its text arrives as a link. Both lists are built
    // once and live to the end of the program, so the returned reference stays valid.
    static const std::vector<std::string> island{
        std::string(uriListType), std::string(mozUrlType),    "image/png", "image/jpeg",
        "application/x-qt-image", "text/plain;charset=utf-8", "text/plain"};
    static const std::vector<std::string> chip{std::string(uriListType), std::string(mozUrlType),
                                               "text/plain;charset=utf-8", "text/plain"};
    return target == Target::island ? island : chip;
}

bool takes(const std::vector<std::string>& offered, Target target) {
    for (const auto& t : types(target))
        if (std::find(offered.begin(), offered.end(), t) != offered.end()) return true;
    return false;
}

std::vector<std::string> uriList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // Without a newline the rest is set empty, which ends the loop after a last unterminated
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        out.emplace_back(line);
    }
    return out;
}

std::vector<std::string> mozUrls(std::string_view utf16) {
    // Little-endian UTF-16 as browsers write it; an unpaired surrogate becomes U+FFFD.
    std::u32string text;
    // Halving rounds down, so an odd trailing byte is ignored rather than read past the end.
    const std::size_t units = utf16.size() / 2;
    auto unit = [&](std::size_t i) {
        // The bytes go through unsigned char first; a plain char of 0x80 or more could sign-extend
        // and spoil the other half of the unit.
        return static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                     (static_cast<unsigned char>(utf16[2 * i + 1]) << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra increment then skips the low half.
            text.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unit(i + 1)) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            text.push_back(0xFFFD);
        } else {
            text.push_back(u);
        }
    }
    const std::string lines = base::text::fromUtf32(text);
    std::vector<std::string> out;
    std::string_view rest = lines;
    bool address = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (address && !line.empty()) out.emplace_back(line);
        // The turn flips on blank lines too, so an empty title still counts as one: "a", "", "b",
        // "T" gives a and b.
        address = !address;
    }
    return out;
}

std::optional<DropItem> fromAddress(std::string_view address) {
    address = trimmed(address);
    if (address.empty() || !base::text::isValidUtf8(address)) return std::nullopt;
    std::size_t colon = 0;
    while (colon < address.size() && schemeChar(address[colon], colon == 0))
        ++colon;
    // A scheme needs at least one character, starting with a letter, and a colon right after it,
    // so plain words or "/home/a" give nothing.
    if (colon == 0 || colon >= address.size() || address[colon] != ':') return std::nullopt;
    const std::string scheme = lowerAscii(address.substr(0, colon));
    // Only the comparison uses the lowercased scheme; the item keeps the address as it was
    // written, apart from the trimming.
    if (scheme != "file") return DropItem{DropItem::Kind::url, std::string(address), {}};

    std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string host = lowerAscii(rest.substr(0, slash));
        if (!host.empty() && host != "localhost") return std::nullopt;
        if (slash == std::string_view::npos) return std::nullopt;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/') return std::nullopt;
    return DropItem{DropItem::Kind::file, "file://" + std::string(rest), {}};
}

Result read(const Offer& offer, Target target, const Limits& limits) {
    Result result;
    if (!offer.data) return result;
    for (const auto& type : types(target)) {
        if (std::find(offer.types.begin(), offer.types.end(), type) == offer.types.end()) continue;
        const std::optional<std::string> got = offer.data(type);
        // No value means over the bound and ends the whole read, whereas empty bytes only move on
        // to the next type.
        if (!got) {
            result.refused = true;
            return result;
        }
        const std::string& bytes = *got;
        if (bytes.empty()) continue;
        std::vector<DropItem> items;
        if (type == uriListType || type == mozUrlType) {
            // The size is tested first, so an oversized list is never parsed.
            if (bytes.size() > limits.uriListBytes ||
                !addAddresses(type == uriListType ? uriList(bytes) : mozUrls(bytes), limits, items)) {
                result.refused = true;
                return result;
            }
        } else if (isImage(type)) {
            if (bytes.size() > limits.imageBytes) {
                result.refused = true;
                return result;
            }
            // The Qt image type is labelled PNG because the offer answers it with PNG bytes.
            const std::string format = type == "image/jpeg" ? "image/jpeg" : "image/png";
            items.push_back({DropItem::Kind::image, format, bytes});
        } else if (isText(type)) {
            if (bytes.size() > limits.textBytes) {
                result.refused = true;
                return result;
            }
            // The tray stores text as UTF-8: a stray byte becomes a replacement character.
            items.push_back({DropItem::Kind::text, base::text::sanitizeUtf8(bytes), {}});
        }
        // A list holding only comments or unusable addresses leaves this empty, and the loop falls
        // through to a later type such as plain text.
        if (!items.empty()) {
            result.items = std::move(items);
            return result;
        }
    }
    return result;
}

} // namespace DropRead
