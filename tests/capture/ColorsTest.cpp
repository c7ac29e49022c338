/*
 * Tables of texts for the colour reader, ClipDecoder::color, and for the conversion to HSL behind
 * its detail line. Accepted texts are compared with a whole Decoded, refused ones must give no
 * answer, and a failure shows the result through describe. A further test pins which numbers
 * inside rgb() are skipped.
 */
#include "DecoderCases.h"
#include "capture/ClipDecoder.h"

#include <gtest/gtest.h>

using decoder_cases::describe;

TEST(Colors, Answers) {
    struct Case {
        const char* text;
        const char* hex;
        const char* detail;
        const char* copy;
    };
    // Copy offers the other notation: a hex text gives rgb() back and an rgb text gives hex. Three
    // digits are doubled, so #abc becomes #AABBCC, and the alpha of rgba is dropped. For rgb(10,
    // 20, 30) lightness is (30 + 10) / 510, about 8%, and saturation (30 - 10) / (30 + 10) = 50%.
    const Case cases[] = {
        {"#FF5733", "#FF5733", "rgb(255, 87, 51) · hsl(11, 100%, 60%)", "rgb(255, 87, 51)"},
        {"#ff5733", "#FF5733", "rgb(255, 87, 51) · hsl(11, 100%, 60%)", "rgb(255, 87, 51)"},
        {"#abc", "#AABBCC", "rgb(170, 187, 204) · hsl(210, 25%, 73%)", "rgb(170, 187, 204)"},
        {"c0ffee", "#C0FFEE", "rgb(192, 255, 238) · hsl(164, 100%, 88%)", "rgb(192, 255, 238)"},
        {"#facade", "#FACADE", "rgb(250, 202, 222) · hsl(335, 83%, 89%)", "rgb(250, 202, 222)"},
        {"#123456", "#123456", "rgb(18, 52, 86) · hsl(210, 65%, 20%)", "rgb(18, 52, 86)"},
        {"rgb(255, 0, 0)", "#FF0000", "rgb(255, 0, 0) · hsl(0, 100%, 50%)", "#FF0000"},
        {"RGB 255 0 0", "#FF0000", "rgb(255, 0, 0) · hsl(0, 100%, 50%)", "#FF0000"},
        {"rgba(10, 20, 30, 0.5)", "#0A141E", "rgb(10, 20, 30) · hsl(210, 50%, 8%)", "#0A141E"},
        {"#808080", "#808080", "rgb(128, 128, 128) · hsl(0, 0%, 50%)", "rgb(128, 128, 128)"},
        {"#FFFFFF", "#FFFFFF", "rgb(255, 255, 255) · hsl(0, 0%, 100%)", "rgb(255, 255, 255)"},
        {"#000", "#000000", "rgb(0, 0, 0) · hsl(0, 0%, 0%)", "rgb(0, 0, 0)"},
        {"#00ff00", "#00FF00", "rgb(0, 255, 0) · hsl(120, 100%, 50%)", "rgb(0, 255, 0)"},
        {"#0000ff", "#0000FF", "rgb(0, 0, 255) · hsl(240, 100%, 50%)", "rgb(0, 0, 255)"},
        {"#ff0080", "#FF0080", "rgb(255, 0, 128) · hsl(330, 100%, 50%)", "rgb(255, 0, 128)"},
        {"#ff0001", "#FF0001", "rgb(255, 0, 1) · hsl(360, 100%, 50%)", "rgb(255, 0, 1)"}, // 359.76 rounds up
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::color(c.text);
        ASSERT_TRUE(d) << c.text;
        // Comparing the whole value also checks that open stays unset and that title and hex are
        // the same string.
        const Decoded want{.kind = Decoded::Kind::color,
                           .title = c.hex,
                           .detail = c.detail,
                           .copy = c.copy,
                           .hex = c.hex,
                           .open = std::nullopt};
        EXPECT_EQ(*d, want) << c.text << ": " << describe(d);
    }
}

TEST(Colors, NoAnswer) {
    // A number that can be read but is above 255 refuses the whole text, as in rgb(1, 2, 256, 4),
    // while one too big to read is skipped, as the next test shows.
    const char* texts[] = {
        "facade",
        "123456",
        "abc",
        "ABCDEF", // without "#": needs six with a letter and a digit
        "#abcd",
        "#12345g",
        "#",
        "",
        "rgb(300, 0, 0)",
        "rgb(1, 2)",
        "rgb()",
        "rgb(1, 2, 256, 4)",
        "#\uFF41\uFF42\uFF43", // full-width hex digits do not read
        "\uFF43\uFF10\uFF46\uFF46\uFF45\uFF45",
        "hsl(1, 2, 3)",
        "red",
        "0x123456",
    };
    for (const char* text : texts)
        EXPECT_FALSE(ClipDecoder::color(text)) << text << ": " << describe(ClipDecoder::color(text));
}

// Each text is built so that 1, 2 and 3 are what remains, which makes #010203 the proof that just
// the odd part was dropped. In the first, the sign goes and -1 reads as 1.
TEST(Colors, RgbReadsOnlyWholeAsciiNumbers) {
    // Negative signs are not part of a number; digits of another script are skipped.
    const auto minus = ClipDecoder::color("rgb(-1, 2, 3)");
    ASSERT_TRUE(minus);
    EXPECT_EQ(minus->title, "#010203");
    const auto arabic = ClipDecoder::color("rgb(\u0661, 1, 2, 3)");
    ASSERT_TRUE(arabic);
    EXPECT_EQ(arabic->title, "#010203");
    const auto huge = ClipDecoder::color("rgb(99999999999999999999, 1, 2, 3)"); // too big to read: skipped
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->title, "#010203");
}

TEST(Colors, Hsl) {
    // Largest 255 and smallest 51 give a lightness of 306 / 510 = 60%, and the hue is 60 × (87 -
    // 51) / 204 = 10.6, rounded to 11.
    EXPECT_EQ(ClipDecoder::hsl(255, 87, 51), (ClipDecoder::Hsl{11, 100, 60}));
    EXPECT_EQ(ClipDecoder::hsl(170, 187, 204), (ClipDecoder::Hsl{210, 25, 73}));
    EXPECT_EQ(ClipDecoder::hsl(255, 255, 0), (ClipDecoder::Hsl{60, 100, 50})); // red tested before green
    // Green and blue tie for the largest here, and the hue is 120 + 60 × (255 - 0) / 255 = 180.
    EXPECT_EQ(ClipDecoder::hsl(0, 255, 255), (ClipDecoder::Hsl{180, 100, 50}));
}
