/*
 * Checks the update rules that need no network or disk: reading a feed, reading a build number,
 * and deciding whether a check is due. Each test feeds literal inputs to one function and compares
 * the result.
 */
#include "update/UpdateRules.h"

#include <gtest/gtest.h>

using namespace update;

TEST(UpdateFeed, ReadsTheFourKeysAndKeepsDefaultsForOtherTypes) {
    struct Case {
        const char* body;
        std::optional<Feed> feed;
    };
    const Case cases[] = {
        {R"({"build": 12, "version": "1.2", "url": "Tulo.tar.gz", "notes": "Faster."})",
         Feed{12, "1.2", "Tulo.tar.gz", "Faster."}},
        {R"({"build": "12", "version": 3, "url": null, "extra": true})", Feed{}},
        {R"({"build": 12.5})", Feed{}},
        {R"({})", Feed{}},
        {R"([{"build": 12}])", std::nullopt},
        {R"("build")", std::nullopt},
        {"<html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFeed(c.body), c.feed) << c.body;
    // Well-formed JSON whose notes alone fill the cap; the 13 characters around them push it over,
    // so size is the sole ground for refusal.
    const std::string huge = R"({"notes": ")" + std::string(feedCap, 'x') + R"("})";
    EXPECT_FALSE(parseFeed(huge)) << "over the cap";
}

TEST(UpdateFeed, BuildNumbersAreASignAndDigitsOnly) {
    // Text that doesn't parse in full gives 0, as does a number too large for 64 bits. Leading
    // zeros stay decimal: "0042" is 42.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"12", 12}, {"+7", 7},  {"-3", -3}, {"0042", 42}, {"", 0},    {"+", 0},
        {"1.2", 0}, {"--5", 0}, {"+-5", 0}, {" 5", 0},    {"12a", 0}, {"99999999999999999999", 0},
    };
    for (const auto& [text, build] : cases)
        EXPECT_EQ(parseBuildNumber(text), build) << text;
}

TEST(UpdateFeed, AnAutomaticCheckWaitsThreeHoursAfterTheLast) {
    const base::WallTime now = base::WallClock::from_time_t(1'800'000'000);
    // Three hours are 10800 s and the limit is inclusive: 10799 s ago is too soon, 10800 s is due.
    const auto ago = [&](double s) {
        return now - std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(s));
    };
    EXPECT_TRUE(dueForCheck(false, std::nullopt, now));
    EXPECT_FALSE(dueForCheck(false, ago(10799), now));
    EXPECT_TRUE(dueForCheck(false, ago(10800), now));
    EXPECT_FALSE(dueForCheck(false, ago(-60), now)) << "a last check in the future";
    EXPECT_TRUE(dueForCheck(true, ago(1), now)) << "a manual check always goes";
}
