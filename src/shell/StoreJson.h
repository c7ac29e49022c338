#pragma once
// The store file's coder: a streaming JSON writer (pretty or compact, members in the order they
// are written) and a strict pull reader that decodes straight into the records. The file is
// rewritten on every change and read at every start, on the main thread, so neither builds a
// document tree. The reader accepts exactly RFC 8259 JSON in well-formed UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storejson {

// Objects and arrays nested deeper than this do not read.
inline constexpr int maxDepth = 512;

class Writer {
public:
    explicit Writer(bool pretty) : pretty_(pretty) {}

    void beginObject() { open('{', true); }
    void endObject() { close('}'); }
    void beginArray() { open('[', false); }
    void endArray() { close(']'); }
    void key(std::string_view name);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(std::int64_t number);
    void value(double number); // non-finite numbers are written as 0: JSON has none
    std::string take() { return std::move(out_); }

private:
    struct Level {
        bool object;
        int count;
    };
    bool pretty_;
    bool afterKey_ = false;
    std::string out_;
    std::vector<Level> levels_;

    void element();
    void open(char bracket, bool object);
    void close(char bracket);
    void newline(std::size_t depth);
};

class Reader {
public:
    explicit Reader(std::string_view text);

    // Reads an object, calling `member(key)` for each member; the callback must consume the
    // member's value (with a reading call or skip()) and return whether that worked.
    template <typename Member> bool object(Member&& member);
    // Reads an array, calling `element()` for each element, which must consume it.
    template <typename Element> bool array(Element&& element);

    std::optional<std::string> text();
    std::optional<double> number();
    // Whole numbers that fit 64 bits, also written with a fraction or exponent (1.0, 1e2).
    std::optional<std::int64_t> integer();
    // An optional text member: null leaves `out` empty, a string sets it, anything else fails.
    bool optionalText(std::optional<std::string>& out);
    // Skips any one value.
    bool skip();
    // Nothing but white space is left.
    bool atEnd();

private:
    std::string_view s_;
    std::size_t i_ = 0;
    bool valid_ = true; // the whole text is well-formed UTF-8
    int depth_ = 0;

    void space();
    bool consume(char c);
    bool literal(std::string_view word);
    std::optional<std::string_view> numberToken();
    bool enter();
    void leave() { --depth_; }
};

// ---- template members ----

template <typename Member> bool Reader::object(Member&& member) {
    space();
    if (!valid_ || !consume('{') || !enter()) return false;
    space();
    if (consume('}')) {
        leave();
        return true;
    }
    for (;;) {
        space();
        auto name = text();
        if (!name) return false;
        space();
        if (!consume(':')) return false;
        if (!member(std::string_view(*name))) return false;
        space();
        if (consume(',')) continue;
        if (consume('}')) break;
        return false;
    }
    leave();
    return true;
}

template <typename Element> bool Reader::array(Element&& element) {
    space();
    if (!valid_ || !consume('[') || !enter()) return false;
    space();
    if (consume(']')) {
        leave();
        return true;
    }
    for (;;) {
        if (!element()) return false;
        space();
        if (consume(',')) continue;
        if (consume(']')) break;
        return false;
    }
    leave();
    return true;
}

} // namespace storejson
