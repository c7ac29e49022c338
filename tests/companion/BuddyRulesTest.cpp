// The buddy's rules as tables: the energy step, feelings, the break request, days together,
// names and the card's values.
#include "companion/BuddyRules.h"

#include <gtest/gtest.h>

namespace R = companion::BuddyRules;

namespace {

// Takes whole seconds since the Unix epoch, so every moment in the tables is fixed and independent
// of the machine's own zone.
base::WallTime utc(std::int64_t seconds) {
    return base::WallTime(std::chrono::seconds(seconds));
}
// Accepts fractions and negative offsets, so one helper gives moments before and after a base
// time. The cast is needed because a count of seconds held as a double does not convert to the
// clock's own tick by itself.
base::WallTime plus(base::WallTime t, double seconds) {
    return t + std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(seconds));
}

const base::WallTime t0 = utc(1767603600); // 2026-01-05 09:00 UTC

} // namespace

TEST(BuddyRules, EnergyStep) {
    // Begun 50 s before t0, so a stretch that was kept can be told from one that starts at t0.
    const auto streak = plus(t0, -50);
    struct Case {
        const char* what;
        double energy;
        bool streak;
        std::optional<double> idle;
        bool onBreak;
        double expected;
        bool streakAfter;
        bool streakFromNow; // a new stretch begins at this second
    };
    const double d = R::drainPerSecond, f = R::fillPerSecond;
    // The rows pin down both edges: idle below 90 s drains, 90 to 300 s inclusive holds, and only
    // more than 300 s refills. A break overrides the idle time, but not a missing one, which holds
    // even then. Results stay inside 0 to 1: 0.999 on a break would reach 1.0015 and gives 1.
    const Case cases[] = {
        {"working drains and starts a stretch", 0.5, false, 0, false, 0.5 - d, true, true},
        {"89.9 s idle still drains, the stretch kept", 0.5, true, 89.9, false, 0.5 - d, true, false},
        {"exactly 90 s holds", 0.5, true, 90, false, 0.5, true, false},
        {"a pause of 200 s holds", 0.5, true, 200, false, 0.5, true, false},
        {"exactly 300 s holds and keeps the stretch", 0.5, true, 300, false, 0.5, true, false},
        {"away refills and ends the stretch", 0.5, true, 300.5, false, 0.5 + f, false, false},
        {"a break refills while typing", 0.5, true, 0, true, 0.5 + 0.0025, false, false},
        {"a break refills when away too", 0.5, false, 1000, true, 0.5 + 0.0025, false, false},
        {"empty stays empty while working", 0, true, 1, false, 0, true, false},
        {"full stays full while away", 1, false, 900, false, 1, false, false},
        {"full stays full on a break", 0.999, false, 0, true, 1, false, false},
        {"no idle time: the second holds", 0.5, true, std::nullopt, false, 0.5, true, false},
        {"no idle time on a break holds too", 0.5, true, std::nullopt, true, 0.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const R::Energy after =
            R::step({c.energy, c.streak ? std::optional(streak) : std::nullopt}, c.idle, c.onBreak, t0);
        EXPECT_DOUBLE_EQ(after.energy, c.expected);
        EXPECT_EQ(after.streakStart.has_value(), c.streakAfter);
        if (c.streakAfter) {
            // A stretch that goes on keeps its original start. Moving it with each tick would make
            // the time worked read as zero for ever.
            EXPECT_EQ(*after.streakStart, c.streakFromNow ? t0 : streak);
        }
    }
}

// Checks the two rates by repeated single steps. The loop limits of 10000 and 1000 stop a wrong
// rate from running endlessly, and the tolerance of one step allows for rounding that builds up
// over thousands of additions.
TEST(BuddyRules, AFullBuddyEmptiesIn9000WorkingSecondsAndRefillsIn600Away) {
    R::Energy e{1, std::nullopt};
    int seconds = 0;
    while (e.energy > 0 && seconds < 10000) {
        e = R::step(e, 1, false, plus(t0, seconds));
        ++seconds;
    }
    EXPECT_NEAR(seconds, 9000, 1);
    seconds = 0;
    while (e.energy < 1 && seconds < 1000) {
        // An idle time of 301 s is just past the 300 s edge, so each step refills. The time can
        // stay at t0 because the energy moves by a fixed amount per step, not by the time elapsed.
        e = R::step(e, 301, false, t0);
        ++seconds;
    }
    EXPECT_NEAR(seconds, 600, 1);
}

TEST(BuddyRules, FeelingAndRestingMoodAtTheirThresholds) {
    struct Case {
        double energy;
        bool onBreak;
        const char* feeling;
        bool tired;
    };
    // Each threshold belongs to the band above it: 0.15 is already sleepy, 0.35 fine and 0.7 wide
    // awake. A break replaces the feeling's text but not the mood, so 0.05 on a break still rests
    // as tired.
    const Case cases[] = {
        {0, false, "Can barely keep his eyes open", true},
        {0.1499, false, "Can barely keep his eyes open", true},
        {0.15, false, "Getting sleepy", true},
        {0.3499, false, "Getting sleepy", true},
        {0.35, false, "Doing fine", false},
        {0.6999, false, "Doing fine", false},
        {0.7, false, "Wide awake", false},
        {1, false, "Wide awake", false},
        {0.05, true, "Resting with you", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        EXPECT_EQ(R::feeling(c.energy, c.onBreak), c.feeling);
        EXPECT_EQ(R::restingMood(c.energy), c.tired ? std::optional(Mood::tired) : std::nullopt);
    }
}

TEST(BuddyRules, TheBreakRequestWaitsForEveryCondition) {
    // Meets every condition with little to spare: energy just under 0.3 and the last request 2401
    // s ago, one second more than the wait. Each row below then breaks a single condition, so a
    // failure points at that one.
    const R::NagInputs ready{true, true, 0.29, false, false, true, false, t0, plus(t0, -2401)};
    EXPECT_TRUE(R::nagDue(ready));
    struct Case {
        const char* what;
        void (*change)(R::NagInputs&);
    };
    const Case held[] = {
        {"not adopted", [](R::NagInputs& in) { in.adopted = false; }},
        {"the setting off", [](R::NagInputs& in) { in.buddySetting = false; }},
        {"energy at 0.3", [](R::NagInputs& in) { in.energy = 0.3; }},
        {"a timer runs", [](R::NagInputs& in) { in.focusRunning = true; }},
        {"a camera is on", [](R::NagInputs& in) { in.camera = true; }},
        {"the panel is open", [](R::NagInputs& in) { in.compact = false; }},
        {"an alert is shown", [](R::NagInputs& in) { in.alertShown = true; }},
        {"exactly 2400 s since the last", [](R::NagInputs& in) { in.lastNag = plus(in.now, -2400); }},
    };
    for (const Case& c : held) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row, so one row's change cannot hide whether the next condition
        // works.
        R::NagInputs in = ready;
        c.change(in);
        EXPECT_FALSE(R::nagDue(in));
    }
    R::NagInputs never = ready;
    never.lastNag.reset(); // never asked: the first request may come at once
    EXPECT_TRUE(R::nagDue(never));
}

TEST(BuddyRules, TheBreakRequestNamesALongStretch) {
    EXPECT_EQ(R::nagTitle("Miso"), "Miso is getting sleepy");
    const std::string away = "Five minutes away from the screen would help you both.";
    EXPECT_EQ(R::nagDetail(std::nullopt, t0), away);
    // Exactly 1800 s still gets the general sentence; the stretch is named only beyond that. The
    // minutes are cut, not rounded up, so 1801 s reads 30m, and 6300 s is 105 minutes, read as 1h
    // 45m.
    EXPECT_EQ(R::nagDetail(plus(t0, -1800), t0), away);
    EXPECT_EQ(R::nagDetail(plus(t0, -1801), t0), "You've been at it 30m straight. Five minutes, together?");
    EXPECT_EQ(R::nagDetail(plus(t0, -6300), t0),
              "You've been at it 1h 45m straight. Five minutes, together?");
}

TEST(BuddyRules, DaysTogetherCountsWholeDaysInTheZone) {
    // 2026-03-28 12:00 in Berlin (CET, +1) is 11:00 UTC; the clocks go forward the next night,
    // so that day has 23 hours.
    const base::WallTime noonBeforeChange = utc(1774695600);
    struct Case {
        const char* what;
        double after; // seconds after adoption
        int days;
    };
    // A day is complete when the local clock reaches the hour of adoption again, not at midnight,
    // and the count starts at 1. A week of 7 * 86400 s ends at 13:00 in Berlin, seven full days
    // on, hence 8. A time before the adoption still gives 1.
    const Case cases[] = {
        {"the adoption moment", 0, 1},
        {"later on the adoption day", 3600, 1},
        {"just before a full day (23 h later, past the change)", 23 * 3600 - 1, 1},
        {"noon the next day in Berlin, 23 hours later", 23 * 3600, 2},
        {"a week on", 7 * 86400, 8},
        {"a clock set back before the adoption", -86400 * 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(R::daysTogether(noonBeforeChange, plus(noonBeforeChange, c.after), "Europe/Berlin"),
                  c.days);
    }
    // The same 23 hours in UTC are not yet a day.
    EXPECT_EQ(R::daysTogether(noonBeforeChange, plus(noonBeforeChange, 23 * 3600), "UTC"), 1);
    // Zero is kept for a buddy without an adoption date; with a date the count is at least 1.
    EXPECT_EQ(R::daysTogether(std::nullopt, t0, "Europe/Berlin"), 0);
}

TEST(BuddyRules, NamesAreTrimmedCutAndNeverBlank) {
    struct Case {
        const char* typed;
        Avatar avatar;
        const char* kept;
    };
    // Trimming also covers Unicode spaces such as U+2003, and a name with nothing left becomes the
    // character's default. In the long row two flags and 14 accented letters make 16 characters,
    // so x and y fit and z is cut. Markup is kept as typed text.
    const Case cases[] = {
        {"  Pixel \n", Avatar::tulo, "Pixel"},
        {"", Avatar::jax, "Jax"},
        {" \t\n\u2003", Avatar::miso, "Miso"},
        {"abcdefghijklmnopqrstuvwxyz1234", Avatar::tulo, "abcdefghijklmnopqr"},
        // 18 user-perceived characters, not bytes: flags and accents stay whole.
        {"\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EAe\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
         "\u0301e\u0301"
         "e\u0301e\u0301e\u0301e\u0301xyz",
         Avatar::tulo,
         "\U0001F1E9\U0001F1EA\U0001F1E9\U0001F1EAe\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
         "\u0301e\u0301"
         "e\u0301e\u0301e\u0301e\u0301xy"},
        {"<b>Bold</b>", Avatar::tulo, "<b>Bold</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(R::nameFrom(c.typed, c.avatar), c.kept);
    }
}

TEST(BuddyRules, ADefaultNameFollowsTheCharacterATypedOneStays) {
    struct Case {
        const char* field;
        Avatar from, to;
        std::optional<std::string> after;
    };
    // An empty optional means the field is left alone. The field is trimmed before it is compared
    // with the old character's default name, so " Jax " still counts as the default and a blank
    // one always takes the new name.
    const Case cases[] = {
        {"Tulo", Avatar::tulo, Avatar::jax, "Jax"},
        {"", Avatar::tulo, Avatar::byte, "Byte"},
        {"  ", Avatar::jax, Avatar::miso, "Miso"},
        {" Jax ", Avatar::jax, Avatar::miso, "Miso"},
        {"Pixel", Avatar::tulo, Avatar::jax, std::nullopt},
        {"Jax", Avatar::tulo, Avatar::byte, std::nullopt}, // another character's name, typed
        {"tulo", Avatar::tulo, Avatar::jax, std::nullopt}, // exact comparison
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(R::fieldAfterSwitch(c.field, c.from, c.to), c.after);
    }
}

TEST(BuddyRules, TheCardsNumbersAndButton) {
    struct Bar {
        double energy;
        int percent;
        double fill; // of 120 points
    };
    // Halves round up, so 0.345 shows 35 and 0.005 shows 1. The bar never gets shorter than 6
    // points: 0.02 of 120 would be 2.4 and gives 6, while 0.345 gives its true 41.4.
    for (const Bar b :
         {Bar{0, 0, 6}, Bar{0.02, 2, 6}, Bar{0.345, 35, 41.4}, Bar{0.005, 1, 6}, Bar{1, 100, 120}}) {
        SCOPED_TRACE(b.energy);
        EXPECT_EQ(R::energyPercent(b.energy), b.percent);
        EXPECT_DOUBLE_EQ(R::barFill(b.energy, 120), b.fill);
    }
    struct Button {
        bool running, isBreak;
        double energy;
        R::BreakButton shown;
    };
    // The last three values are the title, whether it can be pressed and whether it stands out.
    // Standing out depends on the raw energy being below 0.35, not on the rounded percent, and
    // holds even while a focus timer disables the button.
    const Button buttons[] = {
        {false, false, 0.8, {"Take 5", true, false}},  {false, false, 0.345, {"Take 5", true, true}},
        {false, false, 0.35, {"Take 5", true, false}}, {true, false, 0.2, {"Take 5", false, true}},
        {true, true, 0.9, {"Resting", false, false}},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(testing::Message() << b.running << b.isBreak << b.energy);
        EXPECT_EQ(R::breakButton(b.running, b.isBreak, b.energy), b.shown);
    }
    // Without a stretch the second half of the line is left out. With one, 3900 s is 65 minutes,
    // shown as 1h 5m.
    EXPECT_EQ(R::daysLine(1, std::nullopt, t0), "Day 1 together");
    EXPECT_EQ(R::daysLine(12, plus(t0, -3900), t0), "Day 12 together · you've worked 1h 5m straight");
}
