/*
 * Checks the arithmetic that the clip decoder offers for copied text. Most cases go through
 * ClipDecoder::math, which decides whether a text is a sum at all, lets the parser work it out and
 * formats the result; others call the parser or the formatter directly. The last test changes
 * process-wide ICU defaults and has to put them back.
 */
#include "DecoderCases.h"
#include "capture/ClipDecoder.h"
#include "capture/MathParser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <unicode/locid.h>
#include <unicode/timezone.h>

using decoder_cases::describe;

TEST(Math, Answers) {
    struct Case {
        const char* text;
        const char* value;
    };
    // A % at the end or before a closing parenthesis divides by 100, so 200*5% is 200 * 0.05 = 10.
    // With an operand after it, it is the remainder: 10%3 is 1. Powers group from the right,
    // 2^(3^2) = 512 and not 8^2 = 64.
    const Case cases[] = {
        {"2+2", "4"},
        {"1920x1080", "2,073,600"},
        {"1920X1080", "2,073,600"},
        {"1920×1080", "2,073,600"},
        {"10÷4", "2.5"},
        {"$19.99 * 3", "59.97"},
        {"€5 + £3", "8"},
        {"1,234 * 2", "2,468"},
        {"(1+2)*3", "9"},
        {"2^10", "1,024"},
        {"10 / 3", "3.3333"},
        {"1/3*1", "0.333333"},
        {"50%", "0.5"},
        {"200*5%", "10"},
        {"200 + 5%", "200.05"},
        {"(50%)+1", "1.5"},
        {"10%3", "1"},
        {"-10%3", "-1"}, // the remainder keeps the sign of the running value
        {"2 - 1 - 1", "0"},
        {"10-5+2", "7"},
        {"2*2*2", "8"},
        {"1-2", "-1"},
        {"-2^2", "4"}, // the sign binds tighter than ^
        {"2^3^2", "512"},
        {"2^-1", "0.5"},
        {"--2+1", "3"},
        {"+2+1", "3"},
        {"0*-1", "0"},
        {".5+.5", "1"},
        {"5.+1", "6"},
        {"10^20+1", "1e+20"},
        {"1/10000000*1", "1e-07"},
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::math(c.text);
        ASSERT_TRUE(d) << c.text;
        // The title carries the "= " for show, while copy holds the bare number, grouping commas
        // included.
        const Decoded want{.kind = Decoded::Kind::math,
                           .title = std::string("= ") + c.value,
                           .detail = c.text,
                           .copy = c.value,
                           .hex = std::nullopt,
                           .open = std::nullopt};
        EXPECT_EQ(*d, want) << c.text << ": " << describe(d);
    }
}

TEST(Math, NoAnswer) {
    // Many of these would compute: 2024-01-15 read as a subtraction gives 2008. They are refused
    // by their shape. A tab is refused too, though spaces between the parts are fine.
    const char* texts[] = {
        "2024-01-15", "1/2/2024", "555-123-4567",       // dates and phone numbers
        "12",         "5",        "-12",          "5%", // fewer than two digits, or no operator
        "1/0",        "0/0",      "-1/0",               // not finite
        "(1+2",       "1+2)",     "()",           "2+a",  "2+2\n",
        "2\t+2",
        "50%*2", // the remainder finds no operand
        "1.2.3+1",    "12+",      "*12",          "12++", "1 2 + 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 x",
        "2^1024*1", // overflows
    };
    for (const char* text : texts)
        EXPECT_FALSE(ClipDecoder::math(text)) << text << ": " << describe(ClipDecoder::math(text));
}

TEST(Math, DeepNestingIsRefusedNotOverflowed) {
    std::string deep(5000, '(');
    deep += "1+1";
    deep += std::string(5000, ')');
    // Well formed and worth 2, so depth is the one thing wrong with it. The parser is called
    // directly to test its own limit.
    EXPECT_FALSE(ClipDecoder::MathParser(deep).parse());
    // A run of signs nests like parentheses do and needs the same limit.
    EXPECT_FALSE(ClipDecoder::MathParser(std::string(100000, '-') + "1").parse());
    EXPECT_EQ(ClipDecoder::MathParser("((((1+1))))*2").parse(), 4.0);
}

TEST(NumberFormat, EnUsTexts) {
    struct Case {
        double x;
        const char* text;
    };
    // Up to four decimals are kept from 1 upwards and six below it: 3.3333 but 0.333333. Plain
    // digits last to 999,999,999,999,999 and down to 0.000001; 1e15 and 0.0000001 are written with
    // an exponent. Negative zero loses its sign.
    const Case cases[] = {
        {4, "4"},
        {2468, "2,468"},
        {10.0 / 3, "3.3333"},
        {1.0 / 3, "0.333333"},
        {123456789.123456, "123,456,789.1235"},
        {0, "0"},
        {-0.0, "0"},
        {1e20, "1e+20"},
        {1e15, "1e+15"},
        {999999999999999, "999,999,999,999,999"},
        {-1234.5, "-1,234.5"},
        {0.000001, "0.000001"},
        {0.0000001, "1e-07"},
        {-0.0000001, "-1e-07"},
        {2.00005, "2"}, // half to even at the fourth decimal
        {2.00015, "2.0002"},
        {1.5e300, "1.5e+300"},
        {123456.0e10, "1.23456e+15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipDecoder::format(c.x), c.text) << c.x;
}

// Neither ICU's default locale and zone nor the process locale may leak into the texts. A new
// thread builds its formatters afresh, after the defaults were changed.
TEST(NumberFormat, IgnoresDefaultLocaleAndZone) {
    const icu::Locale savedLocale = icu::Locale::getDefault();
    // createDefault hands over a new object, which the pointer frees at the end of the test.
    const std::unique_ptr<icu::TimeZone> savedZone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("de", "DE"), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
    std::string number, stamp;
    // join comes before the defaults are restored and before the strings are read, so the thread
    // is finished with both.
    std::thread([&] {
        number = ClipDecoder::format(1234.5);
        const auto d = ClipDecoder::timestamp("1700000000", "UTC");
        stamp = d ? d->title : "nothing";
    }).join();
    icu::Locale::setDefault(savedLocale, status);
    // adoptDefault takes ownership of what it gets; passing a clone leaves savedZone with an
    // object of its own to free.
    icu::TimeZone::adoptDefault(savedZone->clone());
    // German rules would give 1.234,5 instead.
    EXPECT_EQ(number, "1,234.5");
    // The same moment in Tokyo is 7:13 AM on 15 November, so a leaked zone would change even the
    // day.
    EXPECT_EQ(stamp, "Tue 14 Nov 2023, 10:13 PM");
}
