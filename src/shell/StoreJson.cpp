/*
 * The writer keeps a stack of open containers, and keys, values and opening brackets all pass
 * through element(), which settles commas and line breaks. The reader moves one cursor forward
 * over text it only borrows, so that text must outlive it. UTF-8 is checked once, in the
 * constructor, which lets strings be copied as raw bytes later. After a failed read the cursor and
 * depth stay where they were, so the caller has to give up on the whole text.
 */
#include "shell/StoreJson.h"

#include "base/Json.h"
#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace storejson {
namespace {

void appendEscaped(std::string& out, std::string_view raw) {
    base::json::appendQuoted(out, raw);
}

// Encodes one code point as UTF-8: 0xE9 becomes C3 A9, 0x20AC becomes E2 82 AC. The caller must
// have ruled out lone surrogates, which would come out as malformed three-byte sequences.
void appendCodePoint(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::uint32_t> hex4(std::string_view s, std::size_t at) {
    // Tested before the loop, so a text that ends inside an escape fails instead of being read
    // past its end.
    if (at + 4 > s.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        const char c = s[k];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return v;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// ---- Writer ----

void Writer::newline(std::size_t depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(depth * 2, ' ');
}

// Runs before anything is written at the current place. A key has already counted its member and
// put the comma, so the value after it only clears the flag. In an array holding one element, the
// next call writes a comma and a new line indented by the number of open levels.
void Writer::element() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.count++ > 0) out_ += ',';
    newline(levels_.size());
}

void Writer::open(char bracket, bool object) {
    // Must come before the push: the bracket is an element of the parent, not of the container it
    // opens.
    element();
    out_ += bracket;
    levels_.push_back({object, 0});
}

void Writer::close(char bracket) {
    // An empty container closes on the same line, as "[]". Otherwise the level is popped first, so
    // that the bracket lines up with the parent's indentation. At least one level must be open
    // here.
    const bool any = levels_.back().count > 0;
    levels_.pop_back();
    if (any) newline(levels_.size());
    out_ += bracket;
}

void Writer::key(std::string_view name) {
    element();
    appendEscaped(out_, name);
    out_ += pretty_ ? ": " : ":";
    afterKey_ = true;
}

void Writer::value(std::string_view text) {
    element();
    // The reader refuses a whole text for one malformed byte, so a string that is not UTF-8 has to
    // be repaired before it goes out.
    if (base::text::isValidUtf8(text))
        appendEscaped(out_, text);
    else
        appendEscaped(out_, base::text::sanitizeUtf8(text)); // e.g. a file name in another encoding
}

void Writer::value(std::int64_t number) {
    element();
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    out_.append(buf, end);
}

void Writer::value(double number) {
    element();
    if (!std::isfinite(number)) number = 0;
    char buf[32];
    // Without a precision, to_chars gives the shortest digits that read back as the same double,
    // at most 24 characters. It adds no terminating zero, hence the length taken from the end
    // pointer.
    const auto end = std::to_chars(buf, buf + sizeof buf, number).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    out_.append(text);
    // Keep a float a float for readers that tell them apart ("1280.0", not "1280").
    if (text.find_first_of(".eE") == std::string_view::npos) out_ += ".0";
}

// ---- Reader ----

Reader::Reader(std::string_view text) : s_(text), valid_(base::text::isValidUtf8(text)) {}

void Reader::space() {
    while (i_ < s_.size()) {
        const char c = s_[i_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
        ++i_;
    }
}

bool Reader::consume(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
        ++i_;
        return true;
    }
    return false;
}

bool Reader::literal(std::string_view word) {
    // substr() throws if i_ is past the end, so each step of the reader must leave i_ at s_.size()
    // at most. What follows the word is not looked at: "nullx" matches here and fails at the
    // caller's check for a comma, bracket or end.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
}

// Far deeper than any record nests, and the same bound as the app's other JSON readers;
// unknown members are skipped by recursion, so this also bounds the stack a hostile file takes.
bool Reader::enter() {
    // Tested before counting, so the 512th nested level still opens and the 513th fails.
    if (depth_ >= maxDepth) return false;
    ++depth_;
    return true;
}

bool Reader::atEnd() {
    space();
    return valid_ && i_ == s_.size();
}

std::optional<std::string> Reader::text() {
    space();
    if (!valid_ || !consume('"')) return std::nullopt;
    std::string out;
    // Start of the plain bytes not yet copied. They are appended in one piece at the next escape
    // or at the closing quote.
    std::size_t run = i_;
    for (;;) {
        if (i_ >= s_.size()) return std::nullopt;
        // Unsigned, because bytes of 0x80 and up could be negative as char and would then look
        // like control characters.
        const auto c = static_cast<unsigned char>(s_[i_]);
        if (c == '"') {
            out.append(s_.substr(run, i_ - run));
            ++i_;
            return out;
        }
        if (c < 0x20) return std::nullopt; // raw control characters are not allowed in strings
        if (c != '\\') {
            ++i_;
            continue;
        }
        out.append(s_.substr(run, i_ - run));
        if (++i_ >= s_.size()) return std::nullopt;
        const char e = s_[i_++];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            auto cp = hex4(s_, i_);
            if (!cp) return std::nullopt;
            i_ += 4;
            if (*cp >= 0xDC00 && *cp <= 0xDFFF) return std::nullopt; // a low surrogate alone
            // A high surrogate needs a low one in a second escape right behind it. D83D then DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The six characters skipped are the
            // backslash, the "u" and four digits.
            if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                if (s_.substr(i_, 2) != "\\u") return std::nullopt;
                const auto low = hex4(s_, i_ + 2);
                if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                i_ += 6;
                *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
            }
            appendCodePoint(out, *cp);
            break;
        }
        default:
            return std::nullopt;
        }
        run = i_;
    }
}

std::optional<std::string_view> Reader::numberToken() {
    space();
    if (!valid_) return std::nullopt;
    const std::size_t start = i_;
    consume('-');
    // Nothing may follow a leading zero but a fraction or an exponent. For "01" the token is "0",
    // and the "1" left over fails in the caller.
    if (consume('0')) {
    } else if (i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') {
        while (i_ < s_.size() && isDigit(s_[i_]))
            ++i_;
    } else {
        return std::nullopt;
    }
    if (consume('.')) {
        if (i_ >= s_.size() || !isDigit(s_[i_])) return std::nullopt;
        while (i_ < s_.size() && isDigit(s_[i_]))
            ++i_;
    }
    if (consume('e') || consume('E')) {
        if (!consume('+')) consume('-');
        if (i_ >= s_.size() || !isDigit(s_[i_])) return std::nullopt;
        while (i_ < s_.size() && isDigit(s_[i_]))
            ++i_;
    }
    return s_.substr(start, i_ - start);
}

std::optional<double> Reader::number() {
    const auto token = numberToken();
    if (!token) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(token->data(), token->data() + token->size(), v);
    // Out of range (1e400) does not read: the app never writes such numbers.
    if (ec != std::errc() || end != token->data() + token->size()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> Reader::integer() {
    const auto token = numberToken();
    if (!token) return std::nullopt;
    // Plain digits are parsed as an integer, since a double cannot hold all values beyond 2^53
    // exactly. One that does not fit 64 bits fails.
    if (token->find_first_of(".eE") == std::string_view::npos) {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(token->data(), token->data() + token->size(), v);
        if (ec != std::errc() || end != token->data() + token->size()) return std::nullopt;
        return v;
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(token->data(), token->data() + token->size(), d);
    if (ec != std::errc() || end != token->data() + token->size()) return std::nullopt;
    // "1e2" passes as 100 and "1.5" fails. The lower bound, -2^63, is itself allowed; the upper
    // one, 2^63, is the first value that does not fit, and casting it would be undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

bool Reader::optionalText(std::optional<std::string>& out) {
    space();
    if (literal("null")) {
        out.reset();
        return true;
    }
    out = text();
    return out.has_value();
}

// The first character picks the kind of value, and what is skipped is still checked in full. Any
// other character is tried as a number, so a stray letter fails there.
bool Reader::skip() {
    space();
    if (!valid_ || i_ >= s_.size()) return false;
    switch (s_[i_]) {
    case '{':
        return object([this](std::string_view) { return skip(); });
    case '[':
        return array([this] { return skip(); });
    case '"':
        return text().has_value();
    case 't':
        return literal("true");
    case 'f':
        return literal("false");
    case 'n':
        return literal("null");
    default:
        return numberToken().has_value();
    }
}

} // namespace storejson
