#pragma once
// System symbol names ("checkmark.circle.fill", "sparkles", ...) drawn with the Material Icons
// font. Names come from code and from the user (recipes carry chosen names), so an unknown
// name draws a visible question-mark glyph rather than nothing.
#include <QString>
#include <string_view>
#include <vector>

namespace Symbols {

inline constexpr char32_t fallbackCodepoint = 0xe887; // "help": a circled question mark
inline constexpr const char* family = "Material Icons";

char32_t codepoint(std::string_view name);
QString glyph(std::string_view name);
bool known(std::string_view name);
std::string_view materialName(std::string_view name);
std::vector<std::string_view> names();

} // namespace Symbols
