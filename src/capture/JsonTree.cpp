#include "capture/JsonTree.h"

#include "base/Json.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>
#include <system_error>

namespace ClipDecoder::jsontree {
namespace {

using Json = base::json::Json;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNumberChar(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return i - start;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

// Is a well-formed number too large for a double? (The reader refuses those.)
bool overflows(std::string_view s) {
    double value = 0;
    if (std::from_chars(s.data(), s.data() + s.size(), value).ec != std::errc::result_out_of_range)
        return false;
    // Out of range means too large or too small; tell them apart by where the first significant
    // digit lands once the exponent is applied.
    const std::size_t e = std::min(s.find_first_of("eE"), s.size());
    const std::string_view mantissa = s.substr(s.starts_with('-') ? 1 : 0, e - (s.starts_with('-') ? 1 : 0));
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstSignificant = mantissa.find_first_not_of("0.");
    if (firstSignificant == std::string_view::npos) return false;
    long long order = firstSignificant < point ? static_cast<long long>(point - firstSignificant)
                                               : -static_cast<long long>(firstSignificant - point - 1);
    long long exponent = 0;
    bool negative = false;
    for (std::size_t i = e + 1; i < s.size(); ++i) {
        if (s[i] == '-')
            negative = true;
        else if (isDigit(s[i]) && exponent < 1'000'000'000)
            exponent = exponent * 10 + (s[i] - '0');
    }
    return order + (negative ? -exponent : exponent) > 0;
}

// The number tokens of the text in order, found outside strings, so that each number the reader
// reports can be matched to the text it was written with. Numbers the reader would refuse as too
// large are overwritten in `input` with a same-length zero, so that their position and every
// error message stay as they were.
struct NumberTexts {
    std::vector<std::pair<std::size_t, std::size_t>> spans; // offset, length
    std::size_t next = 0;
};

NumberTexts scanNumbers(std::string_view text, std::string& input) {
    NumberTexts numbers;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !isDigit(c)) continue;
        std::size_t end = i;
        while (end < text.size() && isNumberChar(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        numbers.spans.emplace_back(i, end - i);
        if (token.size() >= 3 && isJsonNumber(token) && overflows(token)) {
            if (input.empty()) input.assign(text);
            input.replace(i, token.size(), "0." + std::string(token.size() - 2, '0'));
        }
        i = end - 1;
    }
    return numbers;
}

// Builds the tree from the reader's events. Open containers sit on a stack of their own, so a
// document cut off at any depth is destroyed one level at a time.
class Builder final : public nlohmann::json_sax<Json> {
public:
    Builder(std::string_view text, NumberTexts numbers) : text_(text), numbers_(std::move(numbers)) {}

    bool null() override { return add(Node{}); }
    bool boolean(bool value) override {
        Node node;
        node.type = Node::Type::boolean;
        node.truth = value;
        return add(std::move(node));
    }
    bool number_integer(number_integer_t) override { return addNumber(); }
    bool number_unsigned(number_unsigned_t) override { return addNumber(); }
    bool number_float(number_float_t, const string_t&) override { return addNumber(); }
    bool string(string_t& value) override {
        Node node;
        node.type = Node::Type::string;
        node.text = std::move(value);
        return add(std::move(node));
    }
    bool binary(binary_t&) override { return false; } // JSON text has no binary values

    bool start_object(std::size_t) override { return open(Node::Type::object); }
    bool key(string_t& value) override {
        open_.back().keys.push_back(std::move(value));
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Node::Type::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        failure_ = error.what();
        return false;
    }

    std::optional<Node>& root() { return root_; }
    const std::string& failure() const { return failure_; }

private:
    bool addNumber() {
        if (numbers_.next >= numbers_.spans.size()) {
            failure_ = "a number could not be matched to its text";
            return false;
        }
        const auto [offset, length] = numbers_.spans[numbers_.next++];
        Node node;
        node.type = Node::Type::number;
        node.text.assign(text_.substr(offset, length));
        return add(std::move(node));
    }

    bool add(Node node) {
        if (open_.empty()) {
            root_ = std::move(node);
        } else {
            open_.back().items.push_back(std::move(node));
        }
        return true;
    }

    bool open(Node::Type type) {
        if (open_.size() == maxDepth) {
            static_assert(maxDepth == 512, "the message names the limit");
            failure_ = "too deeply nested: more than 512 arrays and objects inside each other";
            return false;
        }
        Node node;
        node.type = type;
        open_.push_back(std::move(node));
        return true;
    }

    bool close() {
        Node node = std::move(open_.back());
        open_.pop_back();
        if (node.type == Node::Type::object) sortMembers(node);
        return add(std::move(node));
    }

    // Sorted by key; of a repeated key only the last value stays, as when reading into a map.
    static void sortMembers(Node& node) {
        std::vector<std::size_t> order(node.keys.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return node.keys[a] < node.keys[b]; });
        std::vector<std::string> keys;
        std::vector<Node> items;
        keys.reserve(order.size());
        items.reserve(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i + 1 < order.size() && node.keys[order[i]] == node.keys[order[i + 1]]) continue;
            keys.push_back(std::move(node.keys[order[i]]));
            items.push_back(std::move(node.items[order[i]]));
        }
        node.keys = std::move(keys);
        node.items = std::move(items);
    }

    std::string_view text_;
    NumberTexts numbers_;
    std::vector<Node> open_;
    std::optional<Node> root_;
    std::string failure_;
};

// The reader's messages start with an internal tag ("[json.exception.parse_error.101] ").
std::string withoutTag(std::string message) {
    if (message.starts_with("[json.exception.")) {
        const auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    return message;
}

void writeString(std::string& out, std::string_view s) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hexDigits[(c >> 4) & 0xF]);
                out.push_back(hexDigits[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void write(std::string& out, const Node& node, std::size_t indent) {
    switch (node.type) {
    case Node::Type::null:
        out += "null";
        return;
    case Node::Type::boolean:
        out += node.truth ? "true" : "false";
        return;
    case Node::Type::number:
        out += node.text;
        return;
    case Node::Type::string:
        writeString(out, node.text);
        return;
    case Node::Type::array:
    case Node::Type::object:
        break;
    }
    const bool object = node.type == Node::Type::object;
    if (node.items.empty()) {
        out += object ? "{}" : "[]";
        return;
    }
    out.push_back(object ? '{' : '[');
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        out.append(indent + 2, ' ');
        if (object) {
            writeString(out, node.keys[i]);
            out += ": ";
        }
        write(out, node.items[i], indent + 2);
    }
    out.push_back('\n');
    out.append(indent, ' ');
    out.push_back(object ? '}' : ']');
}

} // namespace

std::variant<Node, Failure> read(std::string_view text) {
    try {
        std::string substituted;
        NumberTexts numbers = scanNumbers(text, substituted);
        const std::string_view input = substituted.empty() ? text : std::string_view(substituted);
        Builder builder(text, std::move(numbers));
        const bool ok = Json::sax_parse(input.begin(), input.end(), &builder, Json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
        if (ok && builder.root()) return std::move(*builder.root());
        return Failure{withoutTag(builder.failure())};
    } catch (const std::exception& e) {
        // Only running out of memory can get here.
        return Failure{e.what()};
    }
}

std::string pretty(const Node& node) {
    std::string out;
    write(out, node, 0);
    return out;
}

} // namespace ClipDecoder::jsontree
