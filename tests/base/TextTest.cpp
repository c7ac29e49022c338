/*
 * Checks the Unicode text helpers with short UTF-8 literals: trimming, counting and cutting by
 * grapheme cluster, case and character classes, and conversion between encodings. Broken UTF-8
 * appears in several tests, since each helper has its own answer to it: trim keeps the bytes, the
 * counter takes a cut sequence as one character, and sanitizeUtf8 replaces them.
 */
#include "base/Text.h"

#include <QString>

#include <gtest/gtest.h>

namespace text = base::text;
using text::Space;

TEST(Text, TrimUsesThePlatformSets) {
    struct Case {
        const char* in;
        Space set;
        const char* out;
    };
    const Case cases[] = {
        {"  a b \t", Space::whitespace, "a b"},
        {"\na\n", Space::whitespace, "\na\n"},
        {"\r\n a \n", Space::whitespaceAndNewlines, "a"},
        {"\u00a0a\u3000", Space::whitespace, "a"},
        {"\u2028a\u2029\u0085", Space::whitespaceAndNewlines, "a"},
        {"\u2028a", Space::whitespace, "\u2028a"},
        {"\u200ba", Space::whitespaceAndNewlines, "\u200ba"}, // zero-width space is no white space
        {"   ", Space::whitespaceAndNewlines, ""},
        {"", Space::whitespace, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(text::trim(c.in, c.set), c.out) << c.in;
    // Stops at the newline, which is neither a space nor a tab, so the spaces before it would stay
    // as well.
    EXPECT_EQ(text::trimSpacesAndTabs("\t a\n \t"), "a\n");
}

TEST(Text, TrimSurvivesBrokenUtf8) {
    // The cut sequence comes back byte for byte; just the spaces around it go.
    EXPECT_EQ(text::trim(" \xe2\x82 ", Space::whitespace), "\xe2\x82");
    EXPECT_EQ(text::trim("\xff", Space::whitespaceAndNewlines), "\xff");
}

TEST(Text, GraphemeClusters) {
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one cluster
    // Three clusters: the family joined by U+200D, the a, and CR LF, which counts as one.
    EXPECT_EQ(text::graphemeCount(family + "a\r\n"), 3u);
    EXPECT_EQ(text::graphemeCount("e\u0301"), 1u);
    EXPECT_EQ(text::graphemeCount(""), 0u);
    EXPECT_EQ(text::graphemePrefix(family + "bc", 2), family + "b");
    EXPECT_EQ(text::graphemePrefix("ab", 5), "ab");
    // The limit itself is still allowed: one cluster does not exceed 1, two do.
    EXPECT_FALSE(text::graphemesExceed(family, 1));
    EXPECT_TRUE(text::graphemesExceed(family + "x", 1));
    EXPECT_EQ(text::graphemeCount("\xf0\x9f"), 1u); // a truncated sequence counts as one replacement
}

TEST(Text, CaseAndClasses) {
    EXPECT_EQ(text::upper("straße"), "STRASSE");
    EXPECT_EQ(text::lower("ÀÉ"), "àé");
    // Folding turns ß into ss, so both spellings compare equal, which lower casing alone would not
    // give.
    EXPECT_EQ(text::fold("Straße"), text::fold("STRASSE"));
    EXPECT_TRUE(text::isLetter(U'ж'));
    EXPECT_FALSE(text::isLetter(U'1'));
    // ½ has a numeric value but is no decimal digit, while the Arabic-Indic three is one.
    EXPECT_TRUE(text::isNumber(U'½'));
    EXPECT_FALSE(text::isDigit(U'½'));
    EXPECT_TRUE(text::isDigit(U'٣'));
    EXPECT_TRUE(text::isPunctuation(U'’'));
}

TEST(Text, Utf8Conversions) {
    EXPECT_TRUE(text::isValidUtf8("a\u00e9\U0001F600"));
    EXPECT_FALSE(text::isValidUtf8("\xc3"));
    EXPECT_FALSE(text::isValidUtf8("\xed\xa0\x80")); // an encoded surrogate
    EXPECT_EQ(text::sanitizeUtf8("a\xffz"), "a\uFFFDz");
    EXPECT_EQ(text::toUtf32("a\U0001F600"), U"a\U0001F600");
    EXPECT_EQ(text::fromUtf32(U"\U0001F600"), "\U0001F600");
    // A surrogate is no character by itself and has no UTF-8 form, so the replacement character
    // stands in.
    EXPECT_EQ(text::fromCodePoint(0xD800), "\uFFFD");
    const std::string s = "naïve \U0001F600";
    EXPECT_EQ(text::fromQString(text::toQString(s)), s);
    EXPECT_EQ(text::toQString(s).size(), 8); // UTF-16 units: the emoji takes two
}
