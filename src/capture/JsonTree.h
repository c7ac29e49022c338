#pragma once
// A JSON document read for showing back: every number keeps the text it was written with (an
// integer beyond 64 bits, 1.50 and 1e400 come back unchanged), object keys are sorted, and
// nesting is capped so that neither reading, writing nor destroying a tree can exhaust the stack.
// Internal to the copy decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ClipDecoder::jsontree {

// Arrays and objects inside each other, counting the outermost one.
inline constexpr std::size_t maxDepth = 512;

struct Node {
    enum class Type : std::uint8_t { null, boolean, number, string, array, object };
    Type type = Type::null;
    bool truth = false;
    std::string text;              // a string's value, or a number as written
    std::vector<Node> items;       // an array's elements, or an object's values
    std::vector<std::string> keys; // an object's keys in sorted order, one per value; no repeats
};

// The reader's explanation of why a text does not parse.
struct Failure {
    std::string message;
};

// Reads one complete JSON text (no comments, nothing after the value). A key that appears twice
// keeps its last value. Never throws.
std::variant<Node, Failure> read(std::string_view text);

// Two-space indented text, keys in the node's (sorted) order.
std::string pretty(const Node& node);

} // namespace ClipDecoder::jsontree
