/*
 * Feeds literal texts to the JSON functions and checks what comes back. parse yields a whole
 * document or nothing, so the tests check the optional first and then look inside with member, at
 * or the typed readers. Two rules get the closest look: how deep containers may nest, and what a
 * repeated name does to order and value. The last test goes the other way, from a value built in
 * memory to text.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

using base::json::Json;
namespace json = base::json;

TEST(Json, ParseRefusesWhatIsNotOneCompleteValue) {
    for (const char* bad : {"", "{", "{} x", "[1,]", "// c\n{}", "\"\xff\"", "nul"}) {
        EXPECT_FALSE(json::parse(bad)) << bad;
    }
    EXPECT_TRUE(json::parse(" {\"a\": [1, 2]} "));
    // The length is given because a plain C string would end at the NUL and leave just {}, which
    // parses.
    EXPECT_FALSE(json::parse(std::string_view("{}\0{\"x\"", 7))); // nothing may follow a NUL unseen
    EXPECT_FALSE(json::parse(std::string_view("\"a\0b\"", 5)));
    // Deep nesting neither crashes nor overflows the stack, whether it parses or not.
    std::string deep(100000, '[');
    EXPECT_FALSE(json::parse(deep));
}

namespace {
// Joins the repeated opening text, inner and the repeated closing text: nested(2, "[", "]", "7")
// gives [[7]]. With an empty inner the innermost container is empty and still counts as a level.
std::string nested(std::size_t levels, std::string_view open, std::string_view close,
                   std::string_view inner = "") {
    std::string s;
    for (std::size_t i = 0; i < levels; ++i)
        s += open;
    s += inner;
    for (std::size_t i = 0; i < levels; ++i)
        s += close;
    return s;
}
} // namespace

TEST(Json, NestingDeeperThanTheCapIsRefused) {
    const std::size_t cap = json::maxDepth;
    struct Case {
        std::string text;
        bool parses;
    };
    // The cap counts arrays and objects alike, but not a scalar inside them: cap - 1 arrays around
    // {} make exactly cap levels and parse, while cap arrays around {} are one level too many.
    const Case cases[] = {
        {nested(cap, "[", "]"), true},
        {nested(cap + 1, "[", "]"), false},
        {nested(cap, "{\"k\":", "}", "0"), true},
        {nested(cap + 1, "{\"k\":", "}", "0"), false},
        {nested(cap - 1, "[", "]", "{}"), true},
        {nested(cap, "[", "]", "{}"), false},
        // A deep value inside an object that grows after it: copying it used to overflow the stack.
        {"{\"a\": " + nested(80000, "[", "]") + ", \"b\": 0}", false},
        {"{\"a\": " + nested(80000, "{\"x\":", "}", "1") + ", \"b\": 0}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json::parse(c.text).has_value(), c.parses)
            << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    }
    const auto kept = json::parse("{\"a\": " + nested(cap - 1, "[", "]", "7") + ", \"b\": 0}");
    ASSERT_TRUE(kept);
    const Json* a = json::member(*kept, "a");
    ASSERT_NE(a, nullptr);
    // The outer object uses one level, which leaves cap - 1 for the arrays. a starts at the first
    // of them, so cap - 2 steps reach the innermost one, which holds the 7.
    for (std::size_t i = 1; i < cap - 1; ++i)
        a = &a->at(0);
    EXPECT_EQ(a->at(0), 7);
    EXPECT_EQ(json::intAt(*kept, "b"), 0);
}

TEST(Json, ARepeatedNameKeepsItsFirstPlaceAndItsLastValue) {
    // Small objects and large ones (whose names are found through a hash) agree.
    for (int size : {4, 40}) {
        std::string text = "{";
        for (int i = 0; i < size; ++i)
            text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        // For size 4 the text holds k0 to k3 and then k1, k0 and k3 once more. The repeats replace
        // values where the names first stood, so the size stays 4 and k0 still comes first.
        text += "\"k1\": \"again\", \"k0\": null, \"k" + std::to_string(size - 1) + "\": [1]}";
        const auto v = json::parse(text);
        ASSERT_TRUE(v) << text;
        ASSERT_EQ(v->size(), static_cast<std::size_t>(size));
        auto it = v->begin();
        EXPECT_EQ(it.key(), "k0");
        EXPECT_TRUE(it.value().is_null());
        ++it;
        EXPECT_EQ(it.key(), "k1");
        EXPECT_EQ(it.value(), "again");
        EXPECT_EQ(v->at("k" + std::to_string(size - 1)), Json::array({1})) << size;
        EXPECT_EQ(json::intAt(*v, "k2"), 2);
    }
    // Names that differ only past a shared prefix or in length stay apart.
    const auto v = json::parse(R"({"a": 1, "a\u0000": 2, "ab": 3})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 3u);
}

TEST(Json, TypedViews) {
    const Json v =
        *json::parse(R"({"t": true, "one": 1, "f": 25.5, "whole": 25.0, "big": 18446744073709551615,
        "s": "x", "n": null, "arr": ["a", "b"], "mixed": ["a", 1]})");
    int i = 5;
    bool b = true;
    EXPECT_FALSE(json::read(v, "one", b)); // 1 is no Boolean
    EXPECT_TRUE(b);
    // 25.0 has no fractional part and so reads as an int; 25.5 has one, and 2^64 - 1 is out of an
    // int's range.
    EXPECT_TRUE(json::read(v, "whole", i));
    EXPECT_EQ(i, 25);
    EXPECT_FALSE(json::read(v, "f", i));
    EXPECT_FALSE(json::read(v, "big", i));
    EXPECT_FALSE(json::intAt(v, "big"));
    EXPECT_FALSE(json::intAt(v, "s"));
    EXPECT_EQ(json::doubleAt(v, "one"), 1.0);
    EXPECT_EQ(json::boolAt(v, "t"), true);
    EXPECT_FALSE(json::textAt(v, "n"));
    EXPECT_FALSE(json::textAt(v, "missing"));
    std::vector<std::string> texts{"keep"};
    // A failed read leaves its target as it was, even when the failure comes late: "a" is a valid
    // text, the 1 after it is not, and "keep" survives.
    EXPECT_FALSE(json::read(v, "mixed", texts));
    EXPECT_EQ(texts, std::vector<std::string>{"keep"});
    EXPECT_TRUE(json::read(v, "arr", texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(json::member(Json::array(), "a"), nullptr);
}

TEST(Json, DumpKeepsMemberOrderAndNeverThrows) {
    Json v = Json::object();
    v["zeta"] = 1;
    v["alpha"] = 2;
    EXPECT_EQ(json::dump(v), R"({"zeta":1,"alpha":2})");
    EXPECT_EQ(json::dump(v, true), "{\n  \"zeta\": 1,\n  \"alpha\": 2\n}");
    // The byte 0xff occurs nowhere in valid UTF-8. dump writes U+FFFD in its place, the bytes EF
    // BF BD, rather than throwing.
    Json bad = std::string("a\xff");
    EXPECT_EQ(json::dump(bad), "\"a\xEF\xBF\xBD\"");
}
