#include "capture/Decoded.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<Decoded::Kind, std::string_view>, 10> kindNames{{
    {Decoded::Kind::math, "math"},
    {Decoded::Kind::unit, "unit"},
    {Decoded::Kind::color, "color"},
    {Decoded::Kind::time, "time"},
    {Decoded::Kind::timestamp, "timestamp"},
    {Decoded::Kind::link, "link"},
    {Decoded::Kind::json, "json"},
    {Decoded::Kind::text, "text"},
    {Decoded::Kind::setup, "setup"},
    {Decoded::Kind::tracking, "tracking"},
}};
} // namespace

std::string_view Decoded::rawValue(Kind kind) {
    for (const auto& [k, name] : kindNames)
        if (k == kind) return name;
    return {};
}

std::optional<Decoded::Kind> Decoded::kindNamed(std::string_view raw) {
    for (const auto& [k, name] : kindNames)
        if (name == raw) return k;
    return std::nullopt;
}
