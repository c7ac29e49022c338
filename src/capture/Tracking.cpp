#include "capture/ClipDecoder.h"

#include <array>
#include <string>

namespace ClipDecoder {
namespace {

struct Carrier {
    std::string_view name;
    std::string_view page; // the code is appended directly after it
};

enum CarrierId : std::size_t { ups, usps, canadaPost };

// The carriers' public tracking pages; the Canada Post page keeps its query in the fragment.
constexpr std::array<Carrier, 3> carriers{{
    {"UPS", "https://www.ups.com/track?tracknum="},
    {"USPS", "https://tools.usps.com/go/TrackConfirmAction?tLabels="},
    {"Canada Post", "https://www.canadapost-postescanada.ca/track-reperage/en#/search?searchFor="},
}};

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isAsciiDigit(c)) return false;
    return true;
}

// Two letters, nine digits, two letters: the international postal pattern (RR123456789CA).
bool postalPattern(std::string_view s) {
    if (s.size() != 13) return false;
    for (std::size_t i = 0; i < 13; ++i) {
        const bool letter = i < 2 || i >= 11;
        if (letter ? !isAsciiUpper(s[i]) : !isAsciiDigit(s[i])) return false;
    }
    return true;
}

const Carrier* carrierOf(std::string_view s) {
    if (s.starts_with("1Z") && s.size() == 18) return &carriers[ups];
    const bool digits = allDigits(s);
    if (digits && (s.size() == 20 || s.size() == 22) && s.front() == '9') return &carriers[usps];
    if (digits && s.size() == 16) return &carriers[canadaPost];
    if (postalPattern(s)) {
        const auto country = s.substr(11);
        if (country == "CA") return &carriers[canadaPost];
        if (country == "US") return &carriers[usps];
    }
    return nullptr;
}

} // namespace

std::optional<Decoded> tracking(std::string_view text) {
    // Codes are ASCII; testing that before upper-casing keeps "ß" or a ligature from turning
    // into letters of a code.
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!isAsciiDigit(c) && !isAsciiUpper(c)) return std::nullopt;
        if (s.size() == 22) return std::nullopt;
        s.push_back(c);
    }
    if (s.size() < 13) return std::nullopt;

    const Carrier* carrier = carrierOf(s);
    if (carrier == nullptr) return std::nullopt;
    return Decoded{.kind = Decoded::Kind::tracking,
                   .title = std::string(carrier->name) + " package",
                   .detail = "Tracking " + s,
                   .copy = s,
                   .hex = std::nullopt,
                   .open = std::string(carrier->page) + s};
}

} // namespace ClipDecoder
