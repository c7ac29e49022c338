/*
 * Maps each character to its fixed texts and colour, and maps stored identifiers back to
 * characters. `fromId` searches with `id`, so both directions share one spelling; changing it
 * makes identifiers stored earlier read as `tulo`.
 */
#include "companion/Avatar.h"

#include "shell/style/Look.h"

namespace Avatars {

std::string id(Avatar a) {
    switch (a) {
    case Avatar::tulo:
        return "tulo";
    case Avatar::jax:
        return "jax";
    case Avatar::byte:
        return "byte";
    case Avatar::miso:
        return "miso";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new character lacks a case.
    return "tulo";
}

std::string defaultName(Avatar a) {
    switch (a) {
    case Avatar::tulo:
        return "Tulo";
    case Avatar::jax:
        return "Jax";
    case Avatar::byte:
        return "Byte";
    case Avatar::miso:
        return "Miso";
    }
    return "Tulo";
}

std::string blurb(Avatar a) {
    switch (a) {
    case Avatar::tulo:
        return "Sweet and bouncy";
    case Avatar::jax:
        return "Shades on, cap back";
    case Avatar::byte:
        return "Little robot";
    case Avatar::miso:
        return "Sleepy cat";
    }
    return {};
}

Color tint(Avatar a) {
    switch (a) {
    case Avatar::tulo:
        return Look::pink();
    case Avatar::jax:
        return Color::hex("#4DA3FF");
    case Avatar::byte:
        return Color::hex("#5CF2FF");
    case Avatar::miso:
        return Color::hex("#FFA24D"); // not the fur colour, on purpose
    }
    return Look::pink();
}

std::optional<Avatar> fromId(std::string_view text) {
    // Finds only what `allCases` lists, so a new character must be added there too.
    for (Avatar a : allCases)
        if (id(a) == text) return a;
    return std::nullopt;
}

Avatar orTulo(std::string_view text) {
    return fromId(text).value_or(Avatar::tulo);
}

} // namespace Avatars
