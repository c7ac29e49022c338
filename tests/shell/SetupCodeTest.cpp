// Setup codes: the prefix, the URL-safe Base64 and exactly how strictly it is read.
#include "shell/TuloConfig.h"

#include <gtest/gtest.h>

namespace {

std::string payloadOf(const std::string& json) {
    return TuloConfig::base64url(json);
}

} // namespace

TEST(Base64url, MatchesTheRfcVectorsWithoutPadding) {
    struct Case {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},           {"f", "Zg"},          {"fo", "Zm8"},         {"foo", "Zm9v"},
                 {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TuloConfig::base64url(c.bytes), c.text);
        EXPECT_EQ(TuloConfig::unbase64url(c.text), c.bytes);
    }
    // "+" and "/" become "-" and "_".
    EXPECT_EQ(TuloConfig::base64url("\xfb\xff\xbf"), "-_-_");
    EXPECT_EQ(TuloConfig::unbase64url("-_-_"), "\xfb\xff\xbf");
    EXPECT_EQ(TuloConfig::unbase64url("+/+/"), "\xfb\xff\xbf");

    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(TuloConfig::unbase64url(TuloConfig::base64url(all)), all);
}

TEST(Base64url, ReadsStrictly) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"Zm9vYg==", "foob"},       // padding at the end is tolerated
        {"Zm9vYg=", "foob"},        // and completed
        {" Zm9v\r\nYg \t", "foob"}, // white space anywhere
        {"Zm\xc2\xa0"
         "9v\xe2\x80\xa8Yg",
         "foob"},                   // Unicode white space too (no-break space, line separator)
        {"Zm9v\xc2\x85Yg", "foob"}, // next line
        {"Zg==Zg==", std::nullopt}, // "=" in the middle
        {"Zm=9vYg", std::nullopt},
        {"Zm9v*Yg", std::nullopt}, // outside the alphabet
        {"Zm9v.Yg", std::nullopt},
        {"Zm9v\xc3\xa9", std::nullopt}, // a letter outside ASCII
        {"Zm9v\xff", std::nullopt},     // not UTF-8
        {"Zm9v\xe2\x80", std::nullopt}, // cut-off sequence
        {"Z", std::nullopt},            // one character holds no byte
        {"Zm9vY", std::nullopt},
        {"Zm9vYg===", std::nullopt}, // too much padding
        {"====", std::nullopt},
        {"=", std::nullopt},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TuloConfig::unbase64url(c.text), c.bytes) << c.text;
}

TEST(SetupCode, WritesPrefixAndUnpaddedUrlSafeBase64) {
    const TuloConfig c;
    const std::string code = c.setupCode();
    ASSERT_EQ(code.rfind("tulo1:", 0), 0u);
    const std::string payload = code.substr(6);
    EXPECT_EQ(payload.find_first_of("+/=\n"), std::string::npos);
    EXPECT_EQ(TuloConfig::unbase64url(payload), base::json::dump(c.toJson()));
}

TEST(SetupCode, RoundTripGivesAnEqualRecord) {
    TuloConfig c;
    c.accent = "#FF8FB8";
    c.focusMinutes = 1;
    c.recipes = {{"a", "A", "star", {}}, {"b", "B", "bolt", {{"mute", "off"}}}};
    c.pins["com.apple.Safari"] = {{"Reader", "cmd+shift+r"}};
    c.words = {"Tulo"};
    c.halo = "ice";
    c.liveAudio = true;
    EXPECT_EQ(TuloConfig::fromSetupCode(c.setupCode()), c);
    EXPECT_EQ(TuloConfig::fromPayload(c.setupCode().substr(6)), c);
}

TEST(SetupCode, ReadsOnlyWhatAPastedCodeMayLookLike) {
    const std::string empty = payloadOf("{}");
    const std::string code = "tulo1:" + empty;
    std::string broken = "tulo1:";
    const std::string full = TuloConfig{}.setupCode().substr(6);
    for (std::size_t i = 0; i < full.size(); i += 20)
        broken += full.substr(i, 20) + "\n";

    struct Case {
        std::string text;
        bool reads;
    } cases[] = {
        {code, true},
        {" \n\t" + code + " \r\n", true},
        {"\xe2\x80\xa8" + code + "\xc2\xa0", true},       // Unicode white space around
        {broken, true},                                   // wrapped across lines
        {"tulo1:" + payloadOf("{\"a\":1}") + "==", true}, // "=" left in place ("eyJhIjoxfQ")
        {"TULO1:" + empty, false},
        {"Tulo1:" + empty, false},
        {"code: " + code, false},
        {empty, false},                            // the link's value has no prefix
        {"tulo1:" + payloadOf("[]"), false},       // JSON, but not an object
        {"tulo1:" + payloadOf("{\"a\":"), false},  // not JSON
        {"tulo1:" + payloadOf("{}") + "*", false}, // outside the alphabet
        {"tulo1:", false},
        {"tulo1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TuloConfig::fromSetupCode(c.text).has_value(), c.reads) << c.text;
    }
    EXPECT_EQ(TuloConfig::fromSetupCode(code), TuloConfig{});
    EXPECT_EQ(TuloConfig::fromPayload(empty), TuloConfig{});
    EXPECT_FALSE(TuloConfig::fromPayload(code)); // the prefix is not Base64
}

TEST(SetupCode, PartialCodeGivesDefaultsForTheRest) {
    const auto c = TuloConfig::fromSetupCode(
        "tulo1:" + payloadOf(R"({"recipes":[{"id":"x","name":"X","symbol":"star","steps":[]}]})"));
    ASSERT_TRUE(c);
    TuloConfig expected;
    expected.recipes = {{"x", "X", "star", {}}};
    EXPECT_EQ(*c, expected);
}

TEST(SetupCode, RefusesCodesOverOneMebibyte) {
    // A valid record padded with white space inside the code, so only the size can refuse it.
    const std::string payload = payloadOf("{}");
    std::string atLimit = "tulo1:" + payload;
    atLimit.append(TuloConfig::maxCodeBytes - atLimit.size(), ' ');
    EXPECT_TRUE(TuloConfig::fromSetupCode(atLimit));
    EXPECT_FALSE(TuloConfig::fromSetupCode(atLimit + " "));

    std::string payloadAtLimit = payload;
    payloadAtLimit.append(TuloConfig::maxCodeBytes - payload.size(), '\n');
    EXPECT_TRUE(TuloConfig::fromPayload(payloadAtLimit));
    EXPECT_FALSE(TuloConfig::fromPayload(payloadAtLimit + "\n"));
}

TEST(SetupCode, SurvivesDeeplyNestedJson) {
    // 300000 open brackets (still under the size limit once encoded): no recursion, no crash,
    // and a code nested past the cap does not read.
    const std::string deep = std::string(300000, '[') + std::string(300000, ']');
    EXPECT_FALSE(TuloConfig::fromPayload(TuloConfig::base64url(deep)));
    const std::string inRecipes = R"({"recipes":)" + deep + "}";
    EXPECT_FALSE(TuloConfig::fromPayload(TuloConfig::base64url(inRecipes)));
    // Nesting within the cap in a member the record reads leaves that member at its default.
    const std::size_t room = base::json::maxDepth - 1;
    const std::string within =
        R"({"buddy":false,"recipes":)" + std::string(room, '[') + std::string(room, ']') + "}";
    const auto c = TuloConfig::fromPayload(TuloConfig::base64url(within));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->buddy);
    EXPECT_EQ(c->recipes, TuloConfig::defaultRecipes());
}
