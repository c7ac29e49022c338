#pragma once
// The copy decoder's answer: what a copied text is, and what the island shows and offers for it.
#include <optional>
#include <string>
#include <string_view>

struct Decoded {
    // Raw values are the case names (see rawValue / kindNamed).
    enum class Kind { math, unit, color, time, timestamp, link, json, text, setup, tracking };

    Kind kind = Kind::text;
    std::string title;               // the headline the island shows
    std::string detail;              // the second line
    std::optional<std::string> copy; // what the copy button puts on the clipboard
    std::optional<std::string> hex;  // #RRGGBB, colours only
    std::optional<std::string> open; // address of the "Track" button, tracking numbers only

    bool operator==(const Decoded&) const = default;

    static std::string_view rawValue(Kind kind);
    // Exactly the ten case names; anything else gives nullopt.
    static std::optional<Kind> kindNamed(std::string_view raw);
};
