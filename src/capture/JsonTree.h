#pragma once
// A JSON document read for showing back: every number keeps the text it was written with (an
// integer beyond 64 bits, 1.50 and 1e400 come back unchanged) and object keys are sorted. The
// nodes sit in one flat list, so destroying a tree never recurses, and nesting is capped so that
// writing one cannot exhaust the stack either. Internal to the copy decoder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ClipDecoder::jsontree {

// Arrays and objects inside each other, counting the outermost one.
inline constexpr std::size_t maxDepth = 512;

class Tree {
public:
    enum class Type : std::uint8_t { null, boolean, number, string, array, object };

    Type rootType() const { return nodes_[root_].type; }
    // Members of an object (each key once) or elements of an array; 0 for anything else.
    std::size_t rootSize() const { return nodes_[root_].count; }
    // Two-space indented text with the keys in sorted order.
    std::string pretty() const;

private:
    friend class Builder;
    struct Node {
        std::string text; // a string's value, or a number as written
        std::string key;  // the member's key when its parent is an object
        std::size_t first = 0;
        std::size_t count = 0; // children: children_[first, first + count)
        Type type = Type::null;
        bool truth = false;
    };
    void write(std::string& out, std::size_t node, std::size_t indent) const;

    std::vector<Node> nodes_;
    std::vector<std::size_t> children_;
    std::size_t root_ = 0;
};

// The reader's explanation of why a text does not parse.
struct Failure {
    std::string message;
};

// Reads one complete JSON text (no comments, nothing after the value). A key that appears twice
// keeps its last value. Never throws.
std::variant<Tree, Failure> read(std::string_view text);

} // namespace ClipDecoder::jsontree
