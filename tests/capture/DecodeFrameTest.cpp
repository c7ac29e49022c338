#include "DecoderCases.h"
#include "capture/ClipDecoder.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using decoder_cases::describe;
using decoder_cases::noonUtc;
using Kind = Decoded::Kind;

TEST(Decoded, KindRawValues) {
    for (const char* name :
         {"math", "unit", "color", "time", "timestamp", "link", "json", "text", "setup", "tracking"}) {
        const auto kind = Decoded::kindNamed(name);
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(Decoded::rawValue(*kind), name);
    }
    EXPECT_FALSE(Decoded::kindNamed("Math"));
    EXPECT_FALSE(Decoded::kindNamed("sum"));
    EXPECT_FALSE(Decoded::kindNamed(""));
}

TEST(DecodeFrame, SetupCodesAndBlankTexts) {
    const Decoded setup{.kind = Kind::setup,
                        .title = "Tulo setup",
                        .detail = "Copied from Tulo Studio",
                        .copy = std::nullopt,
                        .hex = std::nullopt,
                        .open = std::nullopt};
    EXPECT_EQ(ClipDecoder::decode("tulo1:eyJhIjoxfQ", noonUtc()), setup);
    EXPECT_EQ(ClipDecoder::decode(" \n\ttulo1:not even base64!\r\n", noonUtc()), setup);
    EXPECT_EQ(ClipDecoder::decode("tulo1:", noonUtc()), setup);
    EXPECT_FALSE(ClipDecoder::decode("Tulo1:abc", noonUtc())); // the prefix is case-sensitive
    for (const char* blank : {"", " ", "\n\r\n\t", "\u00a0\u2028\u3000"})
        EXPECT_FALSE(ClipDecoder::decode(blank, noonUtc()))
            << describe(ClipDecoder::decode(blank, noonUtc()));
}

TEST(DecodeFrame, TrimsBeforeEveryDetector) {
    const auto d = ClipDecoder::decode("\r\n  2+2 \n", noonUtc());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->kind, Kind::math);
    EXPECT_EQ(d->detail, "2+2");
}

TEST(DecodeFrame, FirstDetectorWins) {
    struct Case {
        const char* text;
        Kind kind;
        const char* title;
    };
    const Case cases[] = {
        {"1700000000", Kind::timestamp, "Tue 14 Nov 2023, 10:13 PM"}, // a number in range is a time
        {"2+2", Kind::math, "= 4"},
        {"5 km", Kind::unit, "3.11 mi"},
        {"3pm PT", Kind::time, "11:00 PM"},
        {"#fff", Kind::color, "#FFFFFF"},
        {"1234567890123", Kind::timestamp, "Fri 13 Feb 2009, 11:31 PM"},
    };
    for (const auto& c : cases) {
        const auto d = ClipDecoder::decode(c.text, noonUtc());
        ASSERT_TRUE(d) << c.text;
        EXPECT_EQ(d->kind, c.kind) << c.text << ": " << describe(d);
        EXPECT_EQ(d->title, c.title) << c.text;
    }
}

TEST(DecodeFrame, ShortDetectorsSeeAtMostEightyCharacters) {
    std::string sum = "1";
    while (sum.size() < 79)
        sum += "+1"; // 79 characters
    ASSERT_EQ(sum.size(), 79u);
    const auto at79 = ClipDecoder::decode(sum, noonUtc());
    ASSERT_TRUE(at79);
    EXPECT_EQ(at79->title, "= 40");
    // Eighty user-perceived characters with more bytes than that: still short.
    const auto at80 = ClipDecoder::decode(sum + " ", noonUtc());
    ASSERT_TRUE(at80);                      // trimmed back to 79
    const std::string withEuro = "€" + sum; // 80 characters, 82 bytes
    const auto euro = ClipDecoder::decode(withEuro, noonUtc());
    ASSERT_TRUE(euro);
    EXPECT_EQ(euro->kind, Kind::math);
    EXPECT_FALSE(ClipDecoder::decode(sum + "+1", noonUtc())); // 81 characters
    EXPECT_FALSE(ClipDecoder::decode("€" + sum + "1", noonUtc()));
}

TEST(DecodeFrame, UnknownLocalZoneReadsAsUtc) {
    const auto d = ClipDecoder::decode("1700000000", {noonUtc().now, "Nowhere/Atlantis"});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Tue 14 Nov 2023, 10:13 PM");
}

TEST(DecodeFrame, IllFormedUtf8IsNoCrash) {
    EXPECT_FALSE(ClipDecoder::decode("\xff\xfe\x80", noonUtc()));
    const auto d = ClipDecoder::decode("2+2\xc3", noonUtc()); // the broken byte becomes U+FFFD
    EXPECT_FALSE(d) << describe(d);
}

TEST(CardNumbers, LooksLikeCard) {
    struct Case {
        const char* text;
        bool card;
    };
    const Case cases[] = {
        {"4111111111111111", true},
        {"4111 1111 1111 1111", true},
        {"4111-1111-1111-1111", true},
        {"4111 - 1111 -1111- 1111", true},
        {"378282246310005", true}, // 15 digits
        {"3782 822463 10005", true},
        {"4000000000000000006", true},   // 19 digits
        {"4111111111111112", false},     // fails the checksum
        {"411111111111111", false},      // 15 digits, fails
        {"41111111111111111112", false}, // 20 digits
        {"4111\t1111 1111 1111", false}, // only spaces and hyphens are ignored
        {"4111111111111111x", false},
        {"", false},
        {"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661",
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipDecoder::looksLikeCard(c.text), c.card) << c.text;
}

TEST(CardNumbers, NeverDecoded) {
    const char* refused[] = {
        "4111111111111111",
        "4111 1111 1111 1111",
        "4111-1111-1111-1111",
        "378282246310005",
        "  3782-822463-10005\n",
        // The card is only part of the text; each would otherwise read as a sum showing it.
        "4111 1111 1111 1111 12/25",
        "1 4111 1111 1111 1111 + 1",
        "4111111111111111*2",
        "card 4111 1111 1111 1111 exp 12/25",
        // A UPS-looking code whose digits are a card number is refused too: the safe side.
        "1Z4111111111111111",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(ClipDecoder::decode(text, noonUtc()))
            << text << ": " << describe(ClipDecoder::decode(text, noonUtc()));
    }
    EXPECT_TRUE(ClipDecoder::holdsCard("4111 1111 1111 1111 12/25"));
    EXPECT_TRUE(ClipDecoder::holdsCard("1 4111 1111 1111 1111 + 1"));
    EXPECT_FALSE(ClipDecoder::holdsCard("41111111111111111")); // groups are never cut
    EXPECT_FALSE(ClipDecoder::holdsCard("1234 5678 + 1"));

    // Sums of ordinary numbers still work.
    const auto sum = ClipDecoder::decode("1234 5678 + 1", noonUtc());
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->kind, Kind::math);
}

// The long-text limit counts user-perceived characters: the emoji with its skin tone is one,
// and so is the CRLF, though both take several bytes.
TEST(DecodeFrame, TwentyThousandCharacterLimit) {
    auto array = [](int extraSpaces) {
        std::string s = "[\"\U0001F44D\U0001F3FD\",\r\n";
        for (int k = 0; k < 9996; ++k)
            s += "1,";
        s += "1" + std::string(static_cast<std::size_t>(extraSpaces), ' ') + "]";
        return s; // 20,000 characters plus the extra spaces
    };
    const auto atLimit = ClipDecoder::decode(" \r\n" + array(0) + "\n\t", noonUtc());
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->kind, Kind::json);
    EXPECT_EQ(atLimit->title, "Valid JSON");
    EXPECT_FALSE(ClipDecoder::decode(array(1), noonUtc()));
}

TEST(DecodeFrame, ParcelNumbersComeFirst) {
    // A 16-digit number that fails the card test is a Canada Post parcel number.
    const auto canada = ClipDecoder::decode("4111111111111112", noonUtc());
    ASSERT_TRUE(canada);
    EXPECT_EQ(canada->kind, Kind::tracking);
    EXPECT_EQ(canada->title, "Canada Post package");
    const auto ups = ClipDecoder::decode("1Z999AA10123456784", noonUtc());
    ASSERT_TRUE(ups);
    EXPECT_EQ(ups->kind, Kind::tracking);
    EXPECT_EQ(ups->title, "UPS package");
}

// Prepared formatters and zone kits are per thread; decoding at once from several threads must
// give every thread its own right answers.
TEST(DecodeFrame, SafeFromSeveralThreads) {
    const ClipDecoder::Context tokyo{noonUtc().now, "Asia/Tokyo"};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const ClipDecoder::Context& ctx = t % 2 == 0 ? noonUtc() : tokyo;
            const std::string stamp = t % 2 == 0 ? "Tue 14 Nov 2023, 10:13 PM" : "Wed 15 Nov 2023, 7:13 AM";
            const std::string clock = t % 2 == 0 ? "11:00 PM" : "8:00 AM tomorrow";
            for (int k = 0; k < 200; ++k) {
                const auto a = ClipDecoder::decode("1700000000", ctx);
                const auto b = ClipDecoder::decode("3pm PT", ctx);
                if (!a || a->title != stamp || !b || b->title != clock) ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
