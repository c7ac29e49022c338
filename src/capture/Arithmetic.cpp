/*
 * Turns a short text that looks like a sum into a Decoded card holding its value. math() screens
 * the characters, rewrites the text with ASCII operators, turns away dates and phone numbers, and
 * hands the rest to MathParser. The parser works by recursive descent: expr() handles + and -,
 * term() handles *, / and %, power() handles ^, and unary() handles signs, brackets and numbers.
 * They share the cursor i and the counter depth, which parse() resets, and an empty result at one
 * level ends the whole parse.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/MathParser.h"
#include "capture/Numeric.h"

#include <cmath>

namespace ClipDecoder {
namespace {

// A bracket costs three levels (expr, power, unary), so 65 nested brackets parse and a 66th is
// refused.
constexpr int maxDepth = 200;

// Keeps the recursion depth of one parser step within maxDepth.
class DepthGuard {
public:
    // The count goes up here and down in the destructor, so each early return of a parser step
    // restores it.
    explicit DepthGuard(int& depth) : depth(depth) { ++depth; }
    ~DepthGuard() { --depth; }
    bool tooDeep() const { return depth > maxDepth; }

private:
    int& depth;
};

bool isOperator(char32_t c) {
    return c == U'+' || c == U'-' || c == U'*' || c == U'/' || c == U'^' || c == U'%';
}

// One character outside this list rejects the whole text; tabs and line breaks are outside it.
bool allowedInSum(char32_t c) {
    if (c >= U'0' && c <= U'9') return true;
    switch (c) {
    case U'.':
    case U',':
    case U'+':
    case U'-':
    case U'*':
    case U'/':
    case U'x':
    case U'X':
    case U'×':
    case U'÷':
    case U'^':
    case U'%':
    case U'(':
    case U')':
    case U' ':
    case U'$':
    case U'€':
    case U'£':
        return true;
    default:
        return false;
    }
}

} // namespace

// The cursor must reach the end: "2+3)" stops at the bracket and gives nothing.
std::optional<double> MathParser::parse() {
    i = 0;
    depth = 0;
    const auto value = expr();
    if (!value || i != c.size()) return std::nullopt;
    return value;
}

// Looping instead of recursing groups from the left: 10-4-3 is (10-4)-3 = 3.
std::optional<double> MathParser::expr() {
    const DepthGuard guard(depth);
    if (guard.tooDeep()) return std::nullopt;
    auto value = term();
    if (!value) return std::nullopt;
    while (peek() == '+' || peek() == '-') {
        const char op = c[i++];
        const auto rhs = term();
        if (!rhs) return std::nullopt;
        *value = op == '+' ? *value + *rhs : *value - *rhs;
    }
    return value;
}

std::optional<double> MathParser::term() {
    auto value = power();
    if (!value) return std::nullopt;
    while (peek() == '*' || peek() == '/' || peek() == '%') {
        const char op = c[i++];
        if (op == '%') {
            // Before ')', '+', '-' or the '\0' from peek(), % means percent: "50%" is 0.5.
            // Otherwise it is a remainder: "10%3" is 1.
            const char after = peek();
            if (after == '\0' || after == ')' || after == '+' || after == '-') {
                *value /= 100;
                continue;
            }
        }
        const auto rhs = power();
        if (!rhs) return std::nullopt;
        if (op == '*')
            *value *= *rhs;
        else if (op == '/')
            *value /= *rhs;
        else
            *value = std::fmod(*value, *rhs);
    }
    return value;
}

// The exponent comes from power() again, so ^ groups from the right: 2^3^2 is 2^9 = 512.
std::optional<double> MathParser::power() {
    const DepthGuard guard(depth);
    if (guard.tooDeep()) return std::nullopt;
    const auto base = unary();
    if (!base) return std::nullopt;
    if (peek() != '^') return base;
    ++i;
    const auto exponent = power();
    if (!exponent) return std::nullopt;
    return std::pow(*base, *exponent);
}

std::optional<double> MathParser::unary() {
    const DepthGuard guard(depth);
    if (guard.tooDeep()) return std::nullopt;
    if (peek() == '-') {
        ++i;
        const auto v = unary();
        if (!v) return std::nullopt;
        return -*v;
    }
    if (peek() == '+') {
        ++i;
        return unary();
    }
    if (peek() == '(') {
        ++i;
        const auto v = expr();
        if (!v || peek() != ')') return std::nullopt;
        ++i;
        return v;
    }
    const std::size_t start = i;
    while (i < c.size() && ((c[i] >= '0' && c[i] <= '9') || c[i] == '.'))
        ++i;
    // No digits here means an operand is missing, as in "2+".
    if (i == start) return std::nullopt;
    return numeric::readDecimal(std::string_view(c).substr(start, i - start));
}

std::optional<Decoded> math(std::string_view text) {
    const std::u32string chars = base::text::toUtf32(text);
    int digits = 0;
    bool hasSpace = false;
    for (char32_t ch : chars) {
        if (!allowedInSum(ch)) return std::nullopt;
        if (ch >= U'0' && ch <= U'9') ++digits;
        if (ch == U' ') hasSpace = true;
    }
    // A sum needs two operands, so at least two digits.
    if (digits < 2) return std::nullopt;

    // Currency signs and thousands separators are dropped; the multiplication forms become "*".
    std::string cleaned;
    cleaned.reserve(chars.size());
    // After these replacements only ASCII is left, so the cast to char loses nothing.
    for (char32_t ch : chars) {
        if (ch == U'×' || ch == U'x' || ch == U'X')
            cleaned += '*';
        else if (ch == U'÷')
            cleaned += '/';
        else if (ch == U'$' || ch == U'€' || ch == U'£' || ch == U',')
            continue;
        else
            cleaned += static_cast<char>(ch);
    }

    std::string operators;
    for (std::size_t k = 1; k < cleaned.size(); ++k)
        if (isOperator(static_cast<unsigned char>(cleaned[k]))) operators += cleaned[k];
    if (operators.empty()) return std::nullopt; // a lone leading minus makes no sum

    // 2024-01-15, 1/2/2024 and 555-123-4567 are dates and phone numbers, not sums.
    if (!hasSpace && operators.size() >= 2 &&
        operators.find_first_not_of(operators[0]) == std::string::npos &&
        (operators[0] == '-' || operators[0] == '/'))
        return std::nullopt;

    // Spaces go only after the date test, which needs them: "10 - 4 - 3" is a sum, "10-4-3" is
    // not.
    std::string expression;
    for (char ch : cleaned)
        if (ch != ' ') expression += ch;
    const auto result = MathParser(expression).parse();
    // Division by zero gives infinity or NaN, which yields no card.
    if (!result || !std::isfinite(*result)) return std::nullopt;

    const std::string value = format(*result);
    return Decoded{.kind = Decoded::Kind::math,
                   .title = "= " + value,
                   .detail = base::text::trim(text, base::text::Space::whitespace),
                   .copy = value,
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
