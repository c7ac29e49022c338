/*
 * Works on UTF-8 text, with ICU supplying character data, cluster boundaries and case mapping.
 * trim() and the UTF-32 conversion decode with next(), so ill-formed input turns into U+FFFD, and
 * fromCodePoint() encodes the way back. The grapheme functions share clusterLimit(), which borrows
 * the per-thread iterator from characterBreaks(). The case functions take another path, through
 * ICU's UTF-16 strings with toUnicode() and toUtf8().
 */
#include "base/Text.h"

#include "base/IcuText.h"

#include <QString>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace base::text {
namespace {

// Decodes one code point at `i`, advancing it; ill-formed input gives U+FFFD.
char32_t next(std::string_view s, std::size_t& i) {
    UChar32 c = 0;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT_OR_FFFD(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
    i = static_cast<std::size_t>(pos);
    return static_cast<char32_t>(c);
}

// Byte offset after `limit` clusters, or npos when the text has no more than `limit`. Walks
// the UTF-8 bytes in place (no copy of the text) and stops as soon as the answer is known.
// Ill-formed sequences count as one U+FFFD each.
std::size_t clusterLimit(std::string_view s, std::size_t limit, std::size_t* count) {
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, s.data(), static_cast<int64_t>(s.size()), &status);
    // The iterator is shared by all calls on this thread and still holds the previous text until
    // setText() replaces it.
    icu::BreakIterator* bi = icutext::characterBreaks();
    std::size_t n = 0;
    std::size_t cut = std::string_view::npos;
    if (U_SUCCESS(status) && bi != nullptr) {
        bi->setText(&ut, status);
    }
    if (U_FAILURE(status) || bi == nullptr) {
        // Without ICU's break data fall back to code points.
        for (std::size_t i = 0; i < s.size();) {
            if (n == limit && cut == std::string_view::npos) {
                cut = i;
                if (count == nullptr) break;
            }
            next(s, i);
            ++n;
        }
    } else {
        int32_t pos = bi->first();
        for (int32_t end = bi->next(); end != icu::BreakIterator::DONE; end = bi->next()) {
            // For "abc" and limit 2, the third round finds n and pos both at 2, so the cut is 2.
            // For "ab" the loop ends first and the cut stays npos. A caller that wants the count
            // walks on to the end.
            if (n == limit && cut == std::string_view::npos) {
                cut = static_cast<std::size_t>(pos);
                if (count == nullptr) break;
            }
            ++n;
            pos = end;
        }
    }
    utext_close(&ut);
    if (count != nullptr) *count = n;
    return cut;
}

} // namespace

bool isSpace(char32_t c, Space set) {
    const auto type = u_charType(static_cast<UChar32>(c));
    // Tab is a control character by category, so it needs its own test; the no-break space U+00A0
    // passes as a space separator.
    if (c == U'\t' || type == U_SPACE_SEPARATOR) return true;
    if (set == Space::whitespace) return false;
    // LF, VT, FF, CR (0x0A to 0x0D) and NEL (0x85) are controls by category, so they are matched
    // by value.
    return type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR || (c >= 0x0A && c <= 0x0D) || c == 0x85;
}

std::string trim(std::string_view s, Space set) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end) {
        std::size_t i = begin;
        if (!isSpace(next(s, i), set)) break;
        begin = i;
    }
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        std::size_t i = start;
        const char32_t c = next(s, i);
        // The decoded character must end exactly at `end`. In "a", space, stray byte 0x80, the
        // step back lands on the space, which ends one byte short, so trimming stops; otherwise
        // the stray byte would go along with the space.
        if (i != end || !isSpace(c, set)) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

std::string trimSpacesAndTabs(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        UChar32 c = 0;
        int32_t pos = static_cast<int32_t>(i);
        U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), pos, static_cast<int32_t>(s.size()), c);
        // Unlike the variant used in next(), U8_NEXT reports an ill-formed sequence as a negative
        // value, which keeps it distinct from a real U+FFFD in the text.
        if (c < 0) return false;
        i = static_cast<std::size_t>(pos);
    }
    return true;
}

std::string sanitizeUtf8(std::string_view s) {
    // Valid text is copied unchanged. Otherwise each replacement takes three bytes, so the result
    // can outgrow the space reserved below.
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out += fromCodePoint(next(s, i));
    return out;
}

std::u32string toUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(next(s, i));
    return out;
}

std::string fromCodePoint(char32_t c) {
    // U8_APPEND_UNSAFE checks nothing, so surrogates and values past U+10FFFF are replaced first.
    // That also bounds the length to the four bytes of `buf`.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    char buf[4];
    int32_t len = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), len, static_cast<UChar32>(c));
    return std::string(buf, static_cast<std::size_t>(len));
}

std::string fromUtf32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        out += fromCodePoint(c);
    return out;
}

std::size_t graphemeCount(std::string_view s) {
    std::size_t n = 0;
    // The count cannot reach a limit of npos, so the walk covers the whole text.
    clusterLimit(s, std::string_view::npos, &n);
    return n;
}

std::string graphemePrefix(std::string_view s, std::size_t limit) {
    const std::size_t cut = clusterLimit(s, limit, nullptr);
    // Cutting comes before cleaning, so only the kept part is checked and copied. Limit 0 gives an
    // empty string.
    return sanitizeUtf8(cut == std::string_view::npos ? s : s.substr(0, cut));
}

bool graphemesExceed(std::string_view s, std::size_t limit) {
    // Every cluster holds at least one byte, so a short text cannot exceed the limit.
    if (s.size() <= limit) return false;
    return clusterLimit(s, limit, nullptr) != std::string_view::npos;
}

std::string upper(std::string_view s) {
    icu::UnicodeString u = icutext::toUnicode(s);
    // The root locale keeps the result independent of the user's language: "i" becomes "I" even on
    // a Turkish system.
    u.toUpper(icu::Locale::getRoot());
    return icutext::toUtf8(u);
}

std::string lower(std::string_view s) {
    icu::UnicodeString u = icutext::toUnicode(s);
    u.toLower(icu::Locale::getRoot());
    return icutext::toUtf8(u);
}

// For comparing without regard to case, not for display: "Straße" and "STRASSE" both fold to
// "strasse", which lower() would not achieve.
std::string fold(std::string_view s) {
    icu::UnicodeString u = icutext::toUnicode(s);
    u.foldCase(U_FOLD_CASE_DEFAULT);
    return icutext::toUtf8(u);
}

bool isLetter(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_L_MASK) != 0;
}
// Wider than isDigit(): it also takes letter-like and other numbers, such as the Roman numeral Ⅳ
// and ½.
bool isNumber(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_N_MASK) != 0;
}
bool isDigit(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}
// Tests the Unicode Uppercase property instead of the category, so the circled Ⓐ counts here
// although isLetter() refuses it.
bool isUpper(char32_t c) {
    return u_isUUppercase(static_cast<UChar32>(c)) != 0;
}
bool isLower(char32_t c) {
    return u_isULowercase(static_cast<UChar32>(c)) != 0;
}
bool isPunctuation(char32_t c) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string fromQString(const QString& s) {
    return s.toStdString();
}

} // namespace base::text

namespace base::icutext {

// Ill-formed bytes become U+FFFD here, so the case functions return valid UTF-8 whatever they are
// given.
icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

// The iterator carries its text and position, so each thread gets its own, made on first use and
// kept until the thread ends. Callers must not delete it. If creation fails, the null is kept too,
// and that thread goes on counting code points.
icu::BreakIterator* characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> it = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> bi(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(bi) : nullptr;
    }();
    return it.get();
}

} // namespace base::icutext
