#pragma once
// Unicode text helpers. Strings are UTF-8 std::string throughout the project; anything that
// counts, cases or classifies characters goes through these functions (ICU underneath).
#include <cstddef>
#include <string>
#include <string_view>

class QString;

namespace base::text {

// The platform's two white-space sets: `whitespace` is general category Zs plus tab;
// `whitespaceAndNewlines` adds every Z* category, U+000A..U+000D and U+0085.
enum class Space { whitespace, whitespaceAndNewlines };

bool isSpace(char32_t c, Space set);
std::string trim(std::string_view s, Space set);
// Only ' ' and '\t' from both ends (no other white space).
std::string trimSpacesAndTabs(std::string_view s);

// Is `s` well-formed UTF-8?
bool isValidUtf8(std::string_view s);
// Replaces ill-formed sequences with U+FFFD.
std::string sanitizeUtf8(std::string_view s);

// Code points of `s` (ill-formed sequences decode as U+FFFD).
std::u32string toUtf32(std::string_view s);
std::string fromUtf32(std::u32string_view s);
std::string fromCodePoint(char32_t c);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view s);
// Returns at most `limit` clusters from the start of `s`.
std::string graphemePrefix(std::string_view s, std::size_t limit);
// True when `s` has more than `limit` clusters; stops counting early.
bool graphemesExceed(std::string_view s, std::size_t limit);

// Full case mappings in the root locale (so "ß" upper-cases to "SS").
std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Full case folding, for case-insensitive comparison.
std::string fold(std::string_view s);

// Character classes by Unicode general category.
bool isLetter(char32_t c);
bool isNumber(char32_t c); // Nd, Nl, No
bool isDigit(char32_t c);  // Nd
bool isUpper(char32_t c);
bool isLower(char32_t c);
bool isPunctuation(char32_t c);

QString toQString(std::string_view s);
std::string fromQString(const QString& s);

} // namespace base::text
