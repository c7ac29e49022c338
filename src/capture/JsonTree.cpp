#include "capture/JsonTree.h"

#include "base/Json.h"

#include <algorithm>
#include <charconv>
#include <functional>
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
    std::size_t values = 1; // at least as many values as the text holds, to size the tree once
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
        if (c == ',' || c == ':' || c == '[' || c == '{') ++numbers.values;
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

} // namespace

// Builds the tree from the reader's events. Each open container's finished children wait on one
// shared stack until it closes, so no container allocates lists of its own.
class Builder final : public nlohmann::json_sax<Json> {
public:
    Builder(std::string_view text, NumberTexts numbers) : text_(text), numbers_(std::move(numbers)) {
        tree_.nodes_.reserve(numbers_.values);
    }

    bool null() override {
        add(Tree::Type::null);
        return true;
    }
    bool boolean(bool value) override {
        tree_.nodes_[add(Tree::Type::boolean)].truth = value;
        return true;
    }
    bool number_integer(number_integer_t) override { return addNumber(); }
    bool number_unsigned(number_unsigned_t) override { return addNumber(); }
    bool number_float(number_float_t, const string_t&) override { return addNumber(); }
    bool string(string_t& value) override {
        tree_.nodes_[add(Tree::Type::string)].text = std::move(value);
        return true;
    }
    bool binary(binary_t&) override { return false; } // JSON text has no binary values

    bool start_object(std::size_t) override { return open(Tree::Type::object); }
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Tree::Type::array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        failure_ = error.what();
        return false;
    }

    bool finished() const { return done_; }
    Tree& tree() { return tree_; }
    const std::string& failure() const { return failure_; }

private:
    struct Open {
        std::size_t node;
        std::size_t base; // where its children start on the waiting stack
    };

    std::size_t add(Tree::Type type) {
        const std::size_t index = tree_.nodes_.size();
        auto& node = tree_.nodes_.emplace_back();
        node.type = type;
        if (open_.empty()) {
            tree_.root_ = index;
            done_ = true;
        } else {
            if (tree_.nodes_[open_.back().node].type == Tree::Type::object) node.key = std::move(key_);
            waiting_.push_back(index);
        }
        return index;
    }

    bool addNumber() {
        if (numbers_.next >= numbers_.spans.size()) {
            failure_ = "a number could not be matched to its text";
            return false;
        }
        const auto [offset, length] = numbers_.spans[numbers_.next++];
        tree_.nodes_[add(Tree::Type::number)].text.assign(text_.substr(offset, length));
        return true;
    }

    bool open(Tree::Type type) {
        if (open_.size() == maxDepth) {
            static_assert(maxDepth == 512, "the message names the limit");
            failure_ = "too deeply nested: more than 512 arrays and objects inside each other";
            return false;
        }
        const std::size_t node = add(type);
        done_ = false;
        open_.push_back({node, waiting_.size()});
        return true;
    }

    bool close() {
        const Open container = open_.back();
        open_.pop_back();
        const auto begin = waiting_.begin() + static_cast<std::ptrdiff_t>(container.base);
        std::size_t count = waiting_.size() - container.base;
        auto& node = tree_.nodes_[container.node];
        if (node.type == Tree::Type::object) count = sortMembers(begin, waiting_.end());
        node.first = tree_.children_.size();
        node.count = count;
        tree_.children_.insert(tree_.children_.end(), begin, begin + static_cast<std::ptrdiff_t>(count));
        waiting_.resize(container.base);
        if (open_.empty()) done_ = true;
        return true;
    }

    // Sorted by key; of a repeated key only the last value stays, as when reading into a map.
    // Gives the number of members left at the front of the range.
    std::size_t sortMembers(std::vector<std::size_t>::iterator begin,
                            std::vector<std::size_t>::iterator end) {
        const auto& nodes = tree_.nodes_;
        const auto less = [&nodes](std::size_t a, std::size_t b) { return nodes[a].key < nodes[b].key; };
        const auto n = static_cast<std::size_t>(end - begin);
        if (n < 2) return n;
        if (n <= 16) {
            for (auto i = begin + 1; i < end; ++i)
                for (auto j = i; j != begin && less(*j, *(j - 1)); --j)
                    std::iter_swap(j, j - 1);
        } else {
            std::stable_sort(begin, end, less);
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n && nodes[begin[i]].key == nodes[begin[i + 1]].key) continue;
            begin[kept++] = begin[i];
        }
        return kept;
    }

    std::string_view text_;
    NumberTexts numbers_;
    Tree tree_;
    std::vector<Open> open_;
    std::vector<std::size_t> waiting_;
    std::string key_;
    std::string failure_;
    bool done_ = false;
};

namespace {

// The reader's messages start with an internal tag ("[json.exception.parse_error.101] ").
std::string withoutTag(std::string message) {
    if (message.starts_with("[json.exception.")) {
        const auto close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    return message;
}

void writeString(std::string& out, std::string_view s) { base::json::appendQuoted(out, s); }

} // namespace

void Tree::write(std::string& out, std::size_t index, std::size_t indent) const {
    const Node& node = nodes_[index];
    switch (node.type) {
    case Type::null:
        out += "null";
        return;
    case Type::boolean:
        out += node.truth ? "true" : "false";
        return;
    case Type::number:
        out += node.text;
        return;
    case Type::string:
        writeString(out, node.text);
        return;
    case Type::array:
    case Type::object:
        break;
    }
    const bool object = node.type == Type::object;
    if (node.count == 0) {
        out += object ? "{}" : "[]";
        return;
    }
    out.push_back(object ? '{' : '[');
    for (std::size_t i = 0; i < node.count; ++i) {
        const std::size_t child = children_[node.first + i];
        out += i == 0 ? std::string_view("\n") : std::string_view(",\n");
        out.append(indent + 2, ' ');
        if (object) {
            writeString(out, nodes_[child].key);
            out += ": ";
        }
        write(out, child, indent + 2);
    }
    out.push_back('\n');
    out.append(indent, ' ');
    out.push_back(object ? '}' : ']');
}

std::string Tree::pretty() const {
    std::string out;
    write(out, root_, 0);
    return out;
}

std::variant<Tree, Failure> read(std::string_view text) {
    try {
        std::string substituted;
        NumberTexts numbers = scanNumbers(text, substituted);
        // The parser takes a NUL byte for the end of the input and would pass "{}\0junk"; a
        // control byte in its place is refused where the NUL stood.
        if (text.find('\0') != std::string_view::npos) {
            if (substituted.empty()) substituted.assign(text);
            std::replace(substituted.begin(), substituted.end(), '\0', '\x01');
        }
        const std::string_view input = substituted.empty() ? text : std::string_view(substituted);
        Builder builder(text, std::move(numbers));
        const bool ok = Json::sax_parse(input.begin(), input.end(), &builder, Json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
        if (ok && builder.finished()) return std::move(builder.tree());
        return Failure{withoutTag(builder.failure())};
    } catch (const std::exception& e) {
        // Only running out of memory can get here.
        return Failure{e.what()};
    }
}

} // namespace ClipDecoder::jsontree
