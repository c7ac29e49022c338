// Smart mode's rules as tables: the cool-down gate, the switch window, the stored habits, the
// desk guess by hour and the texts that carry a value.
#include "ai/IntuitionRules.h"

#include "base/Text.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace intuition;
using namespace std::chrono_literals;

namespace {

const base::WallTime t0{std::chrono::seconds(1767603600)}; // 2026-01-05 09:00:00 UTC

// The name is put together before id is moved from; the other way round it could be built from an
// emptied string.
Workspace desk(std::string id, int updatedSecondsAfterT0 = 0) {
    Workspace w;
    w.name = "Desk " + id;
    w.id = std::move(id);
    w.createdAt = isodate::from(t0);
    w.updatedAt = isodate::from(t0 + std::chrono::seconds(updatedSecondsAfterT0));
    return w;
}

} // namespace

TEST(IntuitionCooldowns, AllowsAgainOnlyOnceTheWholeCoolDownHasPassed) {
    // may() both asks and records: a yes starts the cool-down of that key at the given time.
    Cooldowns c;
    EXPECT_TRUE(c.may("thrash", 40, t0));
    // This refusal must leave the start at t0. If it counted as a use, the call at 40 minutes
    // would be refused as well.
    EXPECT_FALSE(c.may("thrash", 40, t0 + 40min - 1s));
    EXPECT_TRUE(c.may("peek.us.zoom.xos", 45, t0 + 1s)) << "every key has its own";
    EXPECT_TRUE(c.may("thrash", 40, t0 + 40min));
    EXPECT_FALSE(c.may("thrash", 40, t0 + 41min)) << "the allowed offer started a new cool-down";
    EXPECT_FALSE(c.may("thrash", 40, t0 - 1h)) << "a clock set back does not reopen the gate";
}

TEST(IntuitionSwitches, KeepsTwoMinutesOfSwitches) {
    Switches s;
    // Nine switches, at 0, 10 and so on up to 80 s.
    for (int i = 0; i < 9; ++i)
        s.add(t0 + std::chrono::seconds(i * 10));
    EXPECT_EQ(s.add(t0 + 120s), 10u) << "the first, exactly 120 s older, still counts";
    // The switch at 0 s drops out as this one comes in: 10 − 1 + 1 = 10.
    EXPECT_EQ(s.add(t0 + 121s), 10u) << "the first is now more than 120 s older";
    // After an hour the older ones are all outside the window, which leaves the new one.
    EXPECT_EQ(s.add(t0 + 1h), 1u);
    s.clear();
    EXPECT_EQ(s.size(), 0u);
}

TEST(IntuitionPeekList, NamesElevenApps) {
    for (std::string_view id : {"us.zoom.xos", "com.tinyspeck.slackmacgap", "com.todesktop.230313mzl4w4u92",
                                "com.spotify.client", "notion.id"})
        EXPECT_TRUE(peeks(id)) << id;
    // An id has to match in full: a leading part such as "us.zoom" or a trailing blank is enough
    // to fail.
    for (std::string_view id : {"com.apple.mail", "", "us.zoom", "com.spotify.client "})
        EXPECT_FALSE(peeks(id)) << id;
}

// One stored text and what is read from it. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct HabitsCase {
    const char* name;
    std::string json;
    Habits expected;
};

class HabitsRead : public ::testing::TestWithParam<HabitsCase> {};

TEST_P(HabitsRead, ReadsOnlyAFlatObjectOfIntegers) {
    // One bad value empties the whole result: in "oneBadAmongGood" the null also costs the good
    // count of 3.
    EXPECT_EQ(readHabits(GetParam().json), GetParam().expected);
}

// The number in "beyondInt64" is 2^64 − 1, more than a signed 64-bit count can hold. "deep" nests
// 100000 arrays, which a reader that recurses without a limit could answer with a stack overflow.
INSTANTIATE_TEST_SUITE_P(
    Cases, HabitsRead,
    ::testing::Values(
        HabitsCase{"empty", "", {}}, HabitsCase{"notJson", "habits", {}},
        HabitsCase{"truncated", R"({"A|9":3)", {}}, HabitsCase{"array", R"([1,2])", {}},
        HabitsCase{"bareNumber", "7", {}}, HabitsCase{"textValue", R"({"A|9":"3"})", {}},
        HabitsCase{"floatValue", R"({"A|9":3.5})", {}}, HabitsCase{"boolValue", R"({"A|9":true})", {}},
        HabitsCase{"nested", R"({"A|9":{"x":1}})", {}},
        HabitsCase{"oneBadAmongGood", R"({"A|9":3,"B|1":null})", {}},
        HabitsCase{"beyondInt64", R"({"A|9":18446744073709551615})", {}},
        HabitsCase{"deep", std::string(100000, '[') + std::string(100000, ']'), {}},
        HabitsCase{"emptyObject", "{}", {}},
        HabitsCase{"counts", R"({"A|9":3,"B|23":1,"A|10":-2})", {{"A|9", 3}, {"B|23", 1}, {"A|10", -2}}},
        HabitsCase{"repeatedKeyLastWins", R"({"A|9":3,"A|9":4})", {{"A|9", 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IntuitionHabits, CountsAResumeAndWritesWhatReadsBack) {
    Habits h;
    // Two resumes at 9 and one at 0 give separate counts of 2 and 1, since the hour is part of the
    // key.
    countResume(h, "AB-12", 9);
    countResume(h, "AB-12", 9);
    countResume(h, "AB-12", 0);
    EXPECT_EQ(h, (Habits{{"AB-12|9", 2}, {"AB-12|0", 1}}));
    EXPECT_EQ(habitKey("AB-12", 7), "AB-12|7") << "no leading zero";
    EXPECT_EQ(readHabits(writeHabits(h)), h);
    EXPECT_EQ(writeHabits(h).find(' '), std::string::npos) << "compact";

    // A count already at the largest value stays there, because adding one would overflow a signed
    // integer.
    Habits full{{"X|3", std::numeric_limits<std::int64_t>::max()}};
    countResume(full, "X", 3);
    EXPECT_EQ(full["X|3"], std::numeric_limits<std::int64_t>::max());
}

// The expected value is an index into desks, or nothing when there is no desk to choose.
struct GuessCase {
    const char* name;
    std::vector<Workspace> desks;
    Habits habits;
    int hour;
    std::optional<std::size_t> expected;
};

class DeskGuess : public ::testing::TestWithParam<GuessCase> {};

TEST_P(DeskGuess, PicksTheDeskOfTheHour) {
    const GuessCase& c = GetParam();
    EXPECT_EQ(guessDesk(c.desks, c.habits, c.hour), c.expected);
}

// "usual" was resumed three times at 09:00; "recent" was updated later.
const std::vector<Workspace> twoDesks{desk("usual", 0), desk("recent", 3600)};
// A habit's key is the desk's id and the hour, so "usual" here has to equal the id given to desk()
// above.
const Habits nineOClock{{"usual|9", 3}};

// A desk scores the sum of its counts for the hour before, the hour itself and the hour after,
// with 23 and 0 as neighbours. In "highestSumWins" at 9, usual has 2 and recent has 2 + 1 = 3, so
// index 1 wins. Equal scores go to the earlier desk; when no desk scores above zero, the latest
// update decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeskGuess,
    ::testing::Values(
        GuessCase{"noDesks", {}, nineOClock, 9, std::nullopt},
        GuessCase{"hourBefore", twoDesks, nineOClock, 8, 0},
        GuessCase{"sameHour", twoDesks, nineOClock, 9, 0},
        GuessCase{"hourAfter", twoDesks, nineOClock, 10, 0},
        GuessCase{"twoHoursOffFallsBackToLatest", twoDesks, nineOClock, 11, 1},
        GuessCase{"lateNightCountsAfterMidnight", twoDesks, {{"usual|23", 1}}, 0, 0},
        GuessCase{"midnightCountsLateNight", twoDesks, {{"usual|0", 1}}, 23, 0},
        GuessCase{"noHabitsLatestUpdated", twoDesks, {}, 9, 1},
        GuessCase{"equalDatesEarlierDesk", {desk("a", 5), desk("b", 5)}, {}, 9, 0},
        GuessCase{"highestSumWins", twoDesks, {{"usual|9", 2}, {"recent|8", 2}, {"recent|10", 1}}, 9, 1},
        GuessCase{"tieEarlierDesk", twoDesks, {{"usual|9", 2}, {"recent|9", 2}}, 9, 0},
        GuessCase{"otherDesksHabitsIgnored", twoDesks, {{"gone|9", 50}}, 9, 1},
        GuessCase{"zeroScoreIsNoHabit", twoDesks, {{"usual|9", 0}}, 9, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The same instant falls in different hours by zone and season, so the cases cover summer time, a
// half-hour offset and a change of date.
TEST(IntuitionHour, IsTheHourInTheGivenZone) {
    struct {
        const char* zone;
        base::WallTime at;
        int hour;
    } cases[] = {
        {"UTC", t0, 9},
        {"America/Los_Angeles", t0, 1},             // PST, UTC−8
        {"America/Los_Angeles", t0 + 24h * 180, 2}, // July: PDT, UTC−7
        {"Asia/Kolkata", t0 + 30min, 15},           // UTC+5:30: 09:30 → 15:00
        {"Pacific/Auckland", t0 + 15h, 13},         // across the date line: next day 13:00 (NZDT)
        {"UTC", t0 + 15h, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hourIn(c.at, c.zone), c.hour) << c.zone;
}

TEST(IntuitionTexts, FillInTheirValues) {
    EXPECT_EQ(focusDetail(25), "Want 25 minutes of focus? I'll hold the distractions.");
    EXPECT_EQ(welcomeDetail("Writing"), "Pick up Writing where you left it?");
    EXPECT_EQ(callDetail("Standup meeting", "Mute · Open Zoom"), "Run Standup meeting? (Mute · Open Zoom)");
    // The word is found in either case and inside a longer one, but "Meet" alone is not enough.
    EXPECT_TRUE(meetingName("Team MEETING"));
    EXPECT_TRUE(meetingName("Meetings"));
    EXPECT_FALSE(meetingName("Meet up"));

    // 1500 user-perceived characters, none cut in two.
    std::string long_;
    // This thumb is two code points and 8 bytes in UTF-8 but one character to the reader. 1600 of
    // them exceed the limit by 100.
    for (int i = 0; i < 1600; ++i)
        long_ += "👍🏽";
    const std::string head = "Help me fix this error. Explain the cause in a sentence, then the fix.\n\n";
    const std::string prompt = errorPrompt(long_);
    // The checks below cut the prompt at head.size(), which makes sense only if it really begins
    // with head.
    ASSERT_EQ(prompt.rfind(head, 0), 0u);
    EXPECT_EQ(base::text::graphemeCount(prompt.substr(head.size())), 1500u);
    // The count alone could hide a last thumb that lost its skin tone. The size rules that out:
    // 1500 × 8 = 12000 bytes.
    EXPECT_EQ(prompt.size() - head.size(), 1500 * std::string("👍🏽").size());
    EXPECT_EQ(errorPrompt("TypeError: x"), head + "TypeError: x");
}
