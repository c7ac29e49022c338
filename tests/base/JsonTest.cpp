#include "base/Json.h"

#include <gtest/gtest.h>

using base::json::Json;
namespace json = base::json;

TEST(Json, ParseRefusesWhatIsNotOneCompleteValue) {
    for (const char* bad : {"", "{", "{} x", "[1,]", "// c\n{}", "\"\xff\"", "nul"}) {
        EXPECT_FALSE(json::parse(bad)) << bad;
    }
    EXPECT_TRUE(json::parse(" {\"a\": [1, 2]} "));
    EXPECT_FALSE(json::parse(std::string_view("{}\0{\"x\"", 7))); // nothing may follow a NUL unseen
    EXPECT_FALSE(json::parse(std::string_view("\"a\0b\"", 5)));
    // Deep nesting neither crashes nor overflows the stack, whether it parses or not.
    std::string deep(100000, '[');
    EXPECT_FALSE(json::parse(deep));
    deep += std::string(100000, ']');
    EXPECT_TRUE(json::parse(deep));
}

TEST(Json, TypedViews) {
    const Json v = *json::parse(R"({"t": true, "one": 1, "f": 25.5, "whole": 25.0, "big": 18446744073709551615,
        "s": "x", "n": null, "arr": ["a", "b"], "mixed": ["a", 1]})");
    int i = 5;
    bool b = true;
    EXPECT_FALSE(json::read(v, "one", b)); // 1 is no Boolean
    EXPECT_TRUE(b);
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
    Json bad = std::string("a\xff");
    EXPECT_EQ(json::dump(bad), "\"a\xEF\xBF\xBD\"");
}
