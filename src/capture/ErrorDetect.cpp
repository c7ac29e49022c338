#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/ErrorLines.h"

#include <array>
#include <string>
#include <unicode/uchar.h>

namespace ClipDecoder {
namespace {

constexpr std::size_t shortest = 20;
constexpr std::size_t longest = 20000;

// Case-sensitive, anywhere in the text.
constexpr std::array<std::string_view, 10> markers{
    "Traceback (most recent call last)",
    "npm ERR!",
    "Segmentation fault",
    "Uncaught ",
    "panic:",
    "fatal error:",
    "fatal:",
    "Exception in thread",
    "UnhandledPromiseRejection",
    "error[E",
};

// Anywhere in the lower-cased text.
constexpr std::array<std::string_view, 16> phrases{
    "typeerror",
    "syntaxerror",
    "referenceerror",
    "valueerror",
    "keyerror",
    "attributeerror",
    "nullpointerexception",
    "indexerror",
    "importerror",
    "modulenotfounderror",
    "no such file or directory",
    "command not found",
    "permission denied",
    "cannot find module",
    "undefined reference",
    "build failed",
};

using Line = std::u32string_view;

// The classes of the regular-expression engine these rules were first written for: \s is the
// Unicode White_Space property, \d a decimal digit of any script.
bool isRegexSpace(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}
bool isRegexDigit(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool literalAt(Line line, std::size_t at, std::string_view ascii) {
    if (at > line.size() || line.size() - at < ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (line[at + i] != static_cast<unsigned char>(ascii[i])) return false;
    return true;
}

std::size_t leadingSpaces(Line line) {
    std::size_t k = 0;
    while (k < line.size() && isRegexSpace(line[k]))
        ++k;
    return k;
}

// Start of the run of digits that ends at `end`.
std::size_t digitsBefore(Line line, std::size_t end) {
    while (end > 0 && isRegexDigit(line[end - 1]))
        --end;
    return end;
}

std::string lowered(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return base::text::lower(s);
    }
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool isDiagnosticLine(Line line) {
    const std::string trimmed =
        lowered(base::text::trim(base::text::fromUtf32(line), base::text::Space::whitespace));
    if (trimmed.starts_with("error:") || trimmed.find(": error:") != std::string::npos) return true;
    return errorlines::isDiagnostic(base::text::toUtf32(trimmed));
}

} // namespace

namespace errorlines {

// ^\S+:\d+:\d+: error
// The part before " error" holds no white space, so it is the line's first run of non-space
// characters, and its digit groups are read from the right.
bool isDiagnostic(std::u32string_view line) {
    std::size_t run = 0;
    while (run < line.size() && !isRegexSpace(line[run]))
        ++run;
    if (run == 0 || !literalAt(line, run, " error") || line[run - 1] != U':') return false;
    const std::size_t column = digitsBefore(line, run - 1);
    if (column == run - 1 || column == 0 || line[column - 1] != U':') return false;
    const std::size_t row = digitsBefore(line, column - 1);
    if (row == column - 1 || row == 0 || line[row - 1] != U':') return false;
    return row - 1 > 0; // the path before them is not empty
}

// ^\s+at \S+.*\(.*:\d+(:\d+)?\)
// A ":line:column)" ending always ends in ":digits)", so the test is for some ":digits)" after
// the first "(" that follows the function's first character.
bool isIndentedFrame(std::u32string_view line) {
    const std::size_t indent = leadingSpaces(line);
    if (indent == 0 || !literalAt(line, indent, "at ")) return false;
    const std::size_t function = indent + 3;
    if (function >= line.size() || isRegexSpace(line[function])) return false;
    const std::size_t open = line.find(U'(', function + 1);
    if (open == Line::npos) return false;
    for (std::size_t i = open + 1; i < line.size();) {
        if (line[i] != U':') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < line.size() && isRegexDigit(line[end]))
            ++end;
        if (end > i + 1 && end < line.size() && line[end] == U')') return true;
        i = end; // digits hold no ':', so no match can start inside them
    }
    return false;
}

// ^\s*File ".*", line \d+
bool isFileFrame(std::u32string_view line) {
    const std::size_t indent = leadingSpaces(line);
    if (!literalAt(line, indent, "File \"")) return false;
    static constexpr std::u32string_view tail = U"\", line ";
    for (std::size_t at = line.find(tail, indent + 6); at != Line::npos; at = line.find(tail, at + 1)) {
        const std::size_t digit = at + tail.size();
        if (digit < line.size() && isRegexDigit(line[digit])) return true;
    }
    return false;
}

} // namespace errorlines

bool looksLikeError(std::string_view text) {
    const std::string t = base::text::trim(text, base::text::Space::whitespaceAndNewlines);
    // A byte count bounds the character count from above, which spares most texts the count.
    if (t.size() < shortest || !base::text::graphemesExceed(t, shortest - 1)) return false;
    if (t.size() > longest && base::text::graphemesExceed(t, longest)) return false;

    for (std::string_view marker : markers)
        if (t.find(marker) != std::string::npos) return true;
    const std::string lower = lowered(t);
    for (std::string_view phrase : phrases)
        if (lower.find(phrase) != std::string::npos) return true;

    const std::u32string all = base::text::toUtf32(t);
    const Line whole(all);
    int frames = 0;
    for (std::size_t start = 0; start <= whole.size();) {
        std::size_t end = start;
        while (end < whole.size() && !isLineBreak(whole[end]))
            ++end;
        const Line line = whole.substr(start, end - start);
        if (isDiagnosticLine(line)) return true;
        if (errorlines::isIndentedFrame(line) || errorlines::isFileFrame(line)) ++frames;
        start = end + 1;
    }
    return frames > 1;
}

} // namespace ClipDecoder
