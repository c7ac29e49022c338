/*
 * Translates system-sound names by a linear search of a table fixed at compile time. Several names
 * share one id, so the mapping cannot be reversed.
 */
#include "platform/Sounds.h"

#include <array>
#include <utility>

namespace platform {

namespace {
// System-sound names to freedesktop sound-theme event ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> table{{
    {"Basso", "dialog-error"},
    {"Blow", "message"},
    {"Bottle", "bell"},
    {"Frog", "dialog-warning"},
    {"Funk", "dialog-warning"},
    {"Glass", "complete"},
    {"Hero", "complete"},
    {"Morse", "message"},
    {"Ping", "message-new-instant"},
    {"Pop", "button-pressed"},
    {"Purr", "message"},
    {"Sosumi", "dialog-error"},
    {"Submarine", "message"},
    {"Tink", "button-toggle-on"},
}};
} // namespace

// "Pop" gives "button-pressed", while "pop" gives nothing. The returned view points at a string
// literal and so outlives any caller.
std::optional<std::string_view> soundThemeId(std::string_view name) {
    for (const auto& [key, id] : table)
        if (key == name) return id;
    return std::nullopt;
}

} // namespace platform
