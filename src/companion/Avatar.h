#pragma once
// The buddy's four characters: the identifier that is stored and sent, the default name, the
// picker's one-line description and the character's colour.
#include "shell/style/Color.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class Avatar { tulo, jax, byte, miso };

namespace Avatars {

inline constexpr std::array<Avatar, 4> allCases = {Avatar::tulo, Avatar::jax, Avatar::byte, Avatar::miso};

std::string id(Avatar a);
std::string defaultName(Avatar a);
std::string blurb(Avatar a);
Color tint(Avatar a);
// The character whose identifier is exactly `text` (case-sensitive); none for any other text.
std::optional<Avatar> fromId(std::string_view text);
// What every reader of a stored or received identifier shows: unknown ones become `tulo`.
Avatar orTulo(std::string_view text);

} // namespace Avatars
