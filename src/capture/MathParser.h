#pragma once
// Recursive-descent reader of one arithmetic expression, loosest binding first:
//   expr  := term (("+" | "-") term)*
//   term  := power (("*" | "/" | "%") power)*     "%" at the end or before ")", "+", "-" is a percentage
//   power := unary ("^" power)?                    right-associative
//   unary := "-" unary | "+" unary | "(" expr ")" | number
// A minus sign binds tighter than "^", so -2^2 is 4. The expression is ASCII without white space
// (math() cleans the copied text to that form first).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ClipDecoder {

class MathParser {
public:
    explicit MathParser(std::string_view expression) : c(expression) {}

    // The value of the whole expression; nullopt when it does not read or characters are left.
    std::optional<double> parse();

private:
    std::optional<double> expr();
    std::optional<double> term();
    std::optional<double> power();
    std::optional<double> unary();

    char peek() const { return i < c.size() ? c[i] : '\0'; }

    const std::string c;
    std::size_t i = 0;
    // Bounds the recursion of nested parentheses and signs on input from outside.
    int depth = 0;
};

} // namespace ClipDecoder
