/*
 * Tests two detectors for longer texts. ClipDecoder::json gives no answer unless the text begins
 * with an object or array; otherwise it answers either "Valid JSON" with a pretty copy or "Broken
 * JSON" with the reader's message and no copy. ClipDecoder::textStats counts words and characters
 * and estimates the reading time. Expected values are built by small helpers, so most checks
 * compare a complete result.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// The gap goes in front of every word but the first, so n words have n - 1 gaps and none at the
// ends.
std::string words(int n, const std::string& word = "word", const std::string& gap = " ") {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? gap : "") + word;
    return s;
}

// Builds the complete expected answer, so hex and open must be unset as well. The detail passed in
// is just the size, such as "2 keys".
Decoded valid(const std::string& detail, const std::string& pretty) {
    return Decoded{.kind = Decoded::Kind::json,
                   .title = "Valid JSON",
                   .detail = detail + ". Copy gives it back pretty.",
                   .copy = pretty,
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

TEST(Json, ValidSizesAndSortedKeys) {
    // Sizes count the top level alone: in the nested case x and y do not add to the 2 keys. Keys
    // come out sorted at every depth, and empty objects and arrays stay on one line.
    EXPECT_EQ(ClipDecoder::json(R"({"b":1,"a":2})"), valid("2 keys", "{\n  \"a\": 2,\n  \"b\": 1\n}"));
    EXPECT_EQ(ClipDecoder::json(R"({"only":true})"), valid("1 keys", "{\n  \"only\": true\n}"));
    EXPECT_EQ(ClipDecoder::json("[1, 2, 3]"), valid("3 items", "[\n  1,\n  2,\n  3\n]"));
    EXPECT_EQ(ClipDecoder::json("{}"), valid("0 keys", "{}"));
    EXPECT_EQ(ClipDecoder::json(R"({"z":[null,{"y":false,"x":[]}],"a":{}})"),
              valid("2 keys",
                    "{\n  \"a\": {},\n  \"z\": [\n    null,\n    {\n      \"x\": [],\n      \"y\": false\n"
                    "    }\n  ]\n}"));
    // A repeated key keeps its last value, counted once.
    EXPECT_EQ(ClipDecoder::json(R"({"a":1,"b":0,"a":2})"), valid("2 keys", "{\n  \"a\": 2,\n  \"b\": 0\n}"));
}

TEST(Json, LargeObjectsSortAndKeepTheLastOfARepeatedKey) {
    std::string text = "{";
    // Keys go in from k39 down to k00, the reverse of the expected order. The zero in front of
    // single digits makes text order equal number order.
    for (int i = 39; i >= 0; --i)
        text += "\"k" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The repeat comes at the very end, far from the first k05, and has another type, so keeping
    // the wrong one would show. The count stays 40.
    text += "\"k05\":\"last\"}";
    std::string pretty = "{";
    for (int i = 0; i < 40; ++i)
        pretty += std::string(i ? "," : "") + "\n  \"k" + (i < 10 ? "0" : "") + std::to_string(i) +
                  "\": " + (i == 5 ? "\"last\"" : std::to_string(i));
    pretty += "\n}";
    EXPECT_EQ(ClipDecoder::json(text), valid("40 keys", pretty));
}

TEST(Json, NumbersComeBackAsWritten) {
    // Reading these into a double or a 64-bit integer would change them: 1.50 would lose its zero,
    // 1e400 overflows, -1e-400 becomes zero, and 18446744073709551616 is one more than an unsigned
    // 64-bit integer holds.
    const std::string numbers = "123456789012345678901234567890,1.50,1e400,-1e400,1E+2,-0,0.0,-1e-400,"
                                "18446744073709551615,18446744073709551616,-9223372036854775809,2.5e-3";
    const auto d = ClipDecoder::json("[" + numbers + "]");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Valid JSON");
    EXPECT_EQ(d->detail, "12 items. Copy gives it back pretty.");
    std::string expected = "[\n  " + numbers + "\n]";
    // Puts each number on a line of its own. Searching from at + 1 steps past the comma just put
    // back, which would otherwise be found forever.
    for (std::size_t at = expected.find(','); at != std::string::npos; at = expected.find(',', at + 1))
        expected.replace(at, 1, ",\n  ");
    EXPECT_EQ(d->copy, expected);
}

TEST(Json, StringsAreEscapedAndReadBackTheSame) {
    const std::string text = R"({"k\"ey":"line\nbreak \"q\" \\ \/ \u0001 \u00e9 \ud83d\ude00 é","e":""})";
    const auto d = ClipDecoder::json(text);
    ASSERT_TRUE(d && d->copy);
    EXPECT_EQ(*d->copy,
              "{\n  \"e\": \"\",\n  \"k\\\"ey\": \"line\\nbreak \\\"q\\\" \\\\ / \\u0001 é 😀 é\"\n}");
    // Parsing both texts with another reader shows that the rewriting changed no value, whatever
    // the spelling.
    EXPECT_EQ(nlohmann::json::parse(*d->copy), nlohmann::json::parse(text));
}

TEST(Json, BrokenForms) {
    for (const char* text : {R"({"a"})", "[", "[1,]", "[1] x", "{\"a\":1,}", "[01]", "[1.]", "[\"\x01\"]",
                             "[\"\xff\"]", "[\"abc", "{'a':1}", "[NaN]", "[1e5e3]", "[1 1e400]"}) {
        const auto d = ClipDecoder::json(text);
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->kind, Decoded::Kind::json);
        EXPECT_EQ(d->title, "Broken JSON") << text;
        EXPECT_FALSE(d->copy);
        EXPECT_FALSE(d->detail.empty());
        // The JSON library starts its messages with this tag, which must not reach the user.
        EXPECT_EQ(d->detail.find("[json.exception"), std::string::npos) << d->detail;
    }
    // A NUL byte is never JSON, even when what comes before it is.
    for (const std::string& text : {std::string("{}\0{\"x\": 1}", 12), std::string("[1, \0]", 6)}) {
        // The texts are built with explicit lengths because a plain C string would end at the NUL
        // and the rest would never be tested.
        const auto d = ClipDecoder::json(text);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->title, "Broken JSON");
    }
    // The reader's own message, cut to 90 characters.
    const auto d = ClipDecoder::json(R"({"a"})");
    EXPECT_EQ(d->detail.size(), 90u);
    EXPECT_TRUE(d->detail.starts_with("parse error at line 1, column 5: syntax error while parsing object"))
        << d->detail;
}

TEST(Json, BrokenMessageStaysWellFormedText) {
    // The message quotes the last bytes read, here a cut-off two-byte character.
    const auto d = ClipDecoder::json("[\"\xc3\"]");
    // The byte 0xC3 needs a continuation byte after it and gets a quote, so repeating it unchanged
    // in the detail would make the detail itself ill-formed.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Broken JSON");
    EXPECT_TRUE(base::text::isValidUtf8(d->detail)) << d->detail;
}

TEST(Json, NestingIsCapped) {
    // Puts n openings and n closings around a single 0, so the text is well formed and depth alone
    // decides.
    const auto deep = [](std::size_t n, const std::string& open, const std::string& close) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += open;
        s += "0";
        for (std::size_t i = 0; i < n; ++i)
            s += close;
        return s;
    };
    // 512 levels are the most allowed and 513 the first refused. The far deeper texts below must
    // also come back with an answer instead of using up the stack.
    EXPECT_EQ(ClipDecoder::json(deep(512, "[", "]"))->title, "Valid JSON");
    EXPECT_EQ(ClipDecoder::json(deep(513, "[", "]"))->title, "Broken JSON");
    EXPECT_EQ(ClipDecoder::json(std::string(20000, '['))->title, "Broken JSON");
    EXPECT_EQ(ClipDecoder::json(deep(20000, "[", "]"))->title, "Broken JSON");
    EXPECT_EQ(ClipDecoder::json(deep(20000, "{\"a\":", "}"))->title, "Broken JSON");
    // This text is never closed either, but the depth limit is reached before its end, so the
    // message is about nesting.
    EXPECT_EQ(ClipDecoder::json(std::string(200000, '['))->detail,
              "too deeply nested: more than 512 arrays and objects inside each other");
}

TEST(Json, OnlyObjectsAndArrays) {
    // No answer here is different from "Broken JSON". A leading space is enough for it, so callers
    // must trim the text first, as decode does.
    for (const char* text : {"", "1", "\"x\"", "true", "null", "a{}", " {}"})
        EXPECT_FALSE(ClipDecoder::json(text)) << text;
}

TEST(TextStats, WordsAndReadingTime) {
    EXPECT_FALSE(ClipDecoder::textStats(words(59)));
    // Sixty words is the least that gets an answer. Their 60 × 4 letters and 59 spaces make 299
    // characters.
    EXPECT_EQ(ClipDecoder::textStats(words(60)), (Decoded{.kind = Decoded::Kind::text,
                                                          .title = "60 words",
                                                          .detail = "299 characters · 1 min read",
                                                          .copy = std::nullopt,
                                                          .hex = std::nullopt,
                                                          .open = std::nullopt}));
    EXPECT_EQ(ClipDecoder::textStats(words(356))->detail, "1779 characters · 1 min read");
    // One word more than the line above turns 1 minute into 2, which fits rounding at 238 words a
    // minute: 357 / 238 = 1.5. For 1500 words the same rate gives 6.3, shown as 6.
    EXPECT_EQ(ClipDecoder::textStats(words(357))->detail, "1784 characters · 2 min read");
    // Plain decimals, never grouped.
    EXPECT_EQ(ClipDecoder::textStats(words(1500))->title, "1500 words");
    EXPECT_EQ(ClipDecoder::textStats(words(1500))->detail, "7499 characters · 6 min read");
}

TEST(TextStats, SeparatorsAndCharacters) {
    // Runs of any white space or line break separate once.
    EXPECT_EQ(ClipDecoder::textStats(words(60, "w", " \t\n\u00a0\u2028 "))->title, "60 words");
    // Two line breaks in a row must not add an empty word between them, or 59 words would pass the
    // minimum.
    EXPECT_FALSE(ClipDecoder::textStats(words(59, "w", "\r\n\r\n")));
    // "e" with a combining accent is one character.
    EXPECT_EQ(ClipDecoder::textStats(words(60, "e\u0301"))->detail, "119 characters · 1 min read");
    // Other punctuation joins words.
    EXPECT_FALSE(ClipDecoder::textStats(words(100, "w", ",")));
}

} // namespace
