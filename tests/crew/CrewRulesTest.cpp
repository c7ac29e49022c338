/*
 * Checks the crew rules against fixed inputs: day keys, the work ledger and its streaks, codes,
 * addresses, invitations, one-line texts and the JSON of boards and replies. Moments and zones are
 * passed in, so results do not depend on when or where the tests run. Ledger cases fill a map and
 * hand the rules a reader; the rules build their own keys, which must match those the map was
 * filled with. Most refused boards are one whole member text with a single part changed, so each
 * has one cause. The default ICU locale is process-wide state, and the test that changes it puts
 * it back.
 */
#include "crew/CrewRules.h"

#include <gtest/gtest.h>
#include <map>
#include <unicode/locid.h>

namespace {

using namespace crew;
using namespace std::chrono_literals;

// This zone changes its clocks, so a calendar day there can last 23 or 25 hours.
constexpr const char* zone = "Europe/Berlin";

// 2026-03-10 12:00 in Berlin.
base::WallTime noon() {
    // 11:00 UTC; Berlin is one hour ahead until the change on 29 March. Midday keeps the moment
    // well away from either midnight.
    return base::WallTime(std::chrono::seconds(1773140400));
}

// A ledger in memory, keyed by prefix and date like the stored one. A day never set has no entry,
// which the reader reports as no value, not as 0.
struct Ledger {
    std::map<std::string, std::int64_t> entries;
    // Seconds worked `daysAgo` days before noon().
    void day(int daysAgo, std::int64_t seconds) {
        entries[ledgerPrefix + dayKeyDaysAgo(noon(), daysAgo, zone)] = seconds;
    }
    LedgerRead read() const {
        // The reader keeps a pointer to this ledger, so the ledger must outlive it. It looks keys
        // up with find, so asking for a day does not create it.
        return [this](const std::string& key) -> std::optional<std::int64_t> {
            auto it = entries.find(key);
            if (it == entries.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(CrewDayKey, GregorianInTheGivenZoneWhateverTheUsersCalendar) {
    const base::WallTime lateUtc = base::WallTime(std::chrono::seconds(1773185400)); // 2026-03-10 23:30 UTC
    EXPECT_EQ(services::crewDayKey(lateUtc, "UTC"), "2026-03-10");
    // 23:30 UTC is already 08:30 the next morning in Tokyo, while Los Angeles is still in the
    // afternoon of the 10th.
    EXPECT_EQ(services::crewDayKey(lateUtc, "Asia/Tokyo"), "2026-03-11");
    EXPECT_EQ(services::crewDayKey(lateUtc, "America/Los_Angeles"), "2026-03-10");

    // A Thai Buddhist or Japanese calendar chosen by the user still writes the Gregorian year.
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    // In the Buddhist calendar 2026 is 2569. A key written with that year would match none of the
    // entries already stored.
    icu::Locale::setDefault(icu::Locale("th_TH@calendar=buddhist"), status);
    EXPECT_EQ(services::crewDayKey(lateUtc, "UTC"), "2026-03-10");
    EXPECT_EQ(ledgerKey(lateUtc, "UTC"), "tulo.work.2026-03-10");
    EXPECT_EQ(dayKeyDaysAgo(lateUtc, 10, "UTC"), "2026-02-28");
    // The default locale belongs to the whole process; left changed, it would reach the tests that
    // run after this one.
    icu::Locale::setDefault(before, status);
}

TEST(CrewDayKey, DaysBackAcrossAClockChangeAndAMonthEnd) {
    // Berlin moves its clocks on 2026-03-29; one calendar day back is still the day before.
    const base::WallTime afterChange = base::WallTime(std::chrono::seconds(1774778400)); // 03-29 12:00 +02
    EXPECT_EQ(dayKeyDaysAgo(afterChange, 1, zone), "2026-03-28");
    // February 2026 has 28 days, so ten days before 10 March is the 28th.
    EXPECT_EQ(dayKeyDaysAgo(noon(), 10, zone), "2026-02-28");
}

TEST(CrewLedger, WhichSecondsCount) {
    // Idle time must be strictly under 90 s. A break wins even over an idle time of 0, and an
    // unknown idle time does not count as activity.
    struct Case {
        std::optional<double> idle;
        bool onBreak;
        bool counts;
    } cases[] = {{89, false, true},
                 {89.9, false, true},
                 {90, false, false},
                 {0, true, false},
                 {std::nullopt, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(countsAsWork(c.idle, c.onBreak), c.counts) << c.idle.value_or(-1) << " break " << c.onBreak;
}

// The arguments are today's stored entry, the value shown so far and whether this second counts.
// The entry is the base when there is one; without it the old value is dropped, which is how a new
// day begins. An empty write means nothing is to be stored.
TEST(CrewLedger, StepWritesEachCountedSecondAndANewDayStartsAtZero) {
    // Counted: the entry plus one, written.
    LedgerStep s = ledgerStep(41, 41, true);
    EXPECT_EQ(s.workedToday, 42);
    EXPECT_EQ(s.write, 42);
    // A new day's first counted second starts its entry at 1, whatever yesterday held.
    s = ledgerStep(std::nullopt, 86399, true);
    EXPECT_EQ(s.workedToday, 1);
    EXPECT_EQ(s.write, 1);
    // Away at midnight: the new day shows 0 and writes nothing.
    s = ledgerStep(std::nullopt, 86399, false);
    EXPECT_EQ(s.workedToday, 0);
    EXPECT_FALSE(s.write);
    // Away during a day that has an entry: the value holds.
    s = ledgerStep(500, 500, false);
    EXPECT_EQ(s.workedToday, 500);
    EXPECT_FALSE(s.write);
}

TEST(CrewLedger, MinutesAndWeekCutEachDayToWholeMinutes) {
    Ledger week;
    // Each day's 119 s are cut to 1 minute before adding, which gives 7. Adding first would give
    // 833 s, or 13 minutes.
    for (int n = 0; n < 7; ++n)
        week.day(n, 119);
    // The week is today and the six days before it. This entry would add 100 minutes if it were
    // counted.
    week.day(7, 6000); // eight days ago is outside the week
    EXPECT_EQ(weekMinutes(week.read(), noon(), zone), 7);

    Ledger short59;
    // Together these are 413 s, over six minutes, yet no single day reaches one.
    for (int n = 0; n < 7; ++n)
        short59.day(n, 59);
    EXPECT_EQ(weekMinutes(short59.read(), noon(), zone), 0);

    Ledger one;
    one.day(0, 3599);
    one.day(2, 120);
    EXPECT_EQ(minutes(one.read(), noon(), 0, zone), 59);
    EXPECT_EQ(minutes(one.read(), noon(), 1, zone), 0);
    EXPECT_EQ(minutes(one.read(), noon(), 2, zone), 2);
}

// A day counts from 1800 s on. Today is special: while it is short it neither counts nor ends the
// run, so 600 s today and five full days before give 5. Any earlier short or missing day ends it.
TEST(CrewLedger, Streak) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> days; // today first
        int streak;
    } cases[] = {
        {"half an hour counts", {1800}, 1},
        {"a second short does not", {1799}, 0},
        {"today short is skipped", {600, 2400, 2400, 2400, 2400, 2400}, 5},
        {"today reaching half an hour", {1800, 2400, 2400, 2400, 2400, 2400}, 6},
        {"yesterday short ends it", {600, 600, 2400, 2400, 2400}, 0},
        {"a gap ends it", {2400, 2400, 0, 2400}, 2},
        {"nothing at all", {}, 0},
    };
    for (const Case& c : cases) {
        Ledger l;
        // The position in the list is the number of days back; days past its end get no entry.
        for (std::size_t n = 0; n < c.days.size(); ++n)
            l.day(static_cast<int>(n), c.days[n]);
        EXPECT_EQ(streak(l.read(), noon(), zone), c.streak) << c.name;
    }
    Ledger decade;
    for (int n = 0; n < 3653; ++n)
        decade.day(n, 3600);
    // Ten years of full days still give 365, the most a streak can show.
    EXPECT_EQ(streak(decade.read(), noon(), zone), 365);
}

// Typed text loses its spaces, dashes and line breaks and is put in capitals before the length is
// checked. That is why "ßBC12", five characters as typed, passes as the six of "SSBC12".
TEST(CrewCodes, Cleaning) {
    struct Case {
        const char* typed;
        std::optional<std::string> code;
    } cases[] = {
        {"k7-qm 2p", "K7QM2P"},    {" K7QM2P\n", "K7QM2P"}, {"K7QM2", std::nullopt}, // five
        {"K7QM2PX", std::nullopt},                                                   // seven
        {"ÄBC123", std::nullopt}, // a letter, but not one a code has
        {"ßBC12", "SSBC12"},      // full case mapping: ß is SS
        {"١٢٣ABC", std::nullopt}, // Arabic-Indic digits are numbers, not code digits
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanCode(c.typed), c.code) << c.typed;
    EXPECT_TRUE(validCode("K7QM2P"));
    // Validation does not clean: small letters fail here although cleaning would accept them.
    // Slashes, percent signs and dots fail too, so a valid code cannot change a path.
    for (const char* bad : {"k7qm2p", "K7QM2", "K7/M2P", "K7%2e2P", "../../"})
        EXPECT_FALSE(validCode(bad)) << bad;
    EXPECT_EQ(pathSegment("K7QM2P"), "K7QM2P");
    // Characters with a meaning in an address are percent-encoded, so the whole text stays one
    // segment.
    EXPECT_EQ(pathSegment("a/b?c d"), "a%2Fb%3Fc%20d");
}

TEST(CrewAddresses, BaseFromTheFeed) {
    struct Case {
        const char* feed;
        bool loopback;
        std::optional<std::string> base;
    } cases[] = {
        {"https://me.example/a/b/feed.json", false, "https://me.example/a/b/api"},
        {"https://me.example/a/b/", false, "https://me.example/a/api"},
        {"https://me.example/releases/update.json?x=1#top", false, "https://me.example/releases/api"},
        {"https://me.example", false, "https://me.example/api"},
        {"HTTPS://me.example/feed.json", false, "https://me.example/api"},
        {"http://me.example/a/feed.json", false, std::nullopt},
        {"http://me.example/a/feed.json", true, std::nullopt},
        {"http://127.0.0.1:8080/a/feed.json", true, "http://127.0.0.1:8080/a/api"},
        {"http://127.0.0.1:8080/a/feed.json", false, std::nullopt},
        {"http://[::1]:9/feed.json", true, "http://[::1]:9/api"},
        {"http://127.0.0.1.evil.example/feed.json", true, std::nullopt},
        {"ftp://me.example/feed.json", false, std::nullopt},
        {"me.example/feed.json", false, std::nullopt},
        {"https:///feed.json", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apiBase(c.feed, c.loopback), c.base) << c.feed;
    EXPECT_EQ(siteAddress("https://me.example/a/b/feed.json"), "https://me.example/a/b/");
}

TEST(CrewInvite, TwoLinesWithoutASiteAndThreeWithOne) {
    EXPECT_EQ(invite("K7QM2P", std::nullopt),
              "Join my Tulo crew! Code: K7QM2P\n(Tulo menu bar > Crew > Join a crew…)");
    EXPECT_EQ(invite("K7QM2P", "https://me.example/a/"),
              "Join my Tulo crew! Code: K7QM2P\nGet Tulo: https://me.example/a/\n(Tulo menu bar > Crew > "
              "Join a crew…)");
}

TEST(CrewText, OutsideTextIsOneLineAndCut) {
    // A line break inside becomes a space, while those at the end disappear.
    EXPECT_EQ(oneLine("Full\nhouse\r\n", 200), "Full house");
    // Only the escape character is replaced; the rest of the sequence stays as harmless-looking
    // plain text.
    EXPECT_EQ(oneLine("a\x1b[31mred", 200), "a [31mred");
    const std::string longText(300, 'e');
    const std::string cut = oneLine(longText, 200);
    // The ellipsis takes one of the 200 places, so 199 letters remain. The limit counts
    // characters: the result is 202 bytes long in UTF-8.
    EXPECT_EQ(cut, std::string(199, 'e') + "…");
    EXPECT_EQ(oneLine(std::string(200, 'e'), 200), std::string(200, 'e'));
}

// The key order matters: the round trip below compares the written text with this one byte for
// byte.
constexpr const char* member =
    R"({"id":"AB12CD34","name":"Ana","avatar":"jax","buddy":"Bo","today":5,"week":30,"streak":2,)"
    R"("day":"2026-03-10","focusAt":0,"focusMin":0,"seen":7})";

std::string boardWith(const std::string& m) {
    return R"({"code":"K7QM2P","title":"Night owls","members":[)" + m + "]}";
}

// Replaces the first match only. The searched text must occur, since replace throws out_of_range
// when find comes back empty-handed.
std::string replaceIn(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(CrewJson, BoardReadsOnlyWhenEveryMemberIsWhole) {
    const std::optional<Board> b = readBoard(boardWith(member));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->code, "K7QM2P");
    EXPECT_EQ(b->title, "Night owls");
    ASSERT_EQ(b->members.size(), 1u);
    EXPECT_EQ(b->members[0].name, "Ana");
    EXPECT_EQ(b->members[0].seen, 7);
    EXPECT_TRUE(readBoard(R"({"code":"K7QM2P","title":"T","members":[]})"));

    struct Case {
        const char* name;
        std::string body;
    } bad[] = {
        {"a fraction", boardWith(replaceIn(member, R"("today":5)", R"("today":5.5)"))},
        {"a string for an integer", boardWith(replaceIn(member, R"("today":5)", R"("today":"5")"))},
        {"a null", boardWith(replaceIn(member, R"("buddy":"Bo")", R"("buddy":null)"))},
        {"no seen", boardWith(replaceIn(member, R"(,"seen":7)", ""))},
        {"members null", R"({"code":"K7QM2P","title":"T","members":null})"},
        {"no title", R"({"code":"K7QM2P","members":[]})"},
        {"an array", "[]"},
        {"html", "<html></html>"},
        {"empty", ""},
    };
    // One faulty member refuses the whole board; it is not read with that member left out.
    for (const Case& c : bad)
        EXPECT_FALSE(readBoard(c.body)) << c.name;
    // A whole number written with a fraction is still whole.
    EXPECT_TRUE(readBoard(boardWith(replaceIn(member, R"("today":5)", R"("today":5.0)"))));
}

// The expected values stand in the order code, title, error, ok. An absent or null key leaves its
// field empty and unknown keys are ignored, but a wrong type refuses the whole reply. An empty
// object is therefore a valid, empty reply, unlike a body that is no object.
TEST(CrewJson, Replies) {
    struct Case {
        const char* body;
        std::optional<Reply> reply;
    } cases[] = {
        {R"({"code":"K7QM2P"})", Reply{"K7QM2P", {}, {}, {}}},
        {R"({"ok":true,"code":"K7QM2P","title":"Owls","extra":[1]})", Reply{"K7QM2P", "Owls", {}, true}},
        {R"({"error":"Full"})", Reply{{}, {}, "Full", {}}},
        {R"({"code":null,"ok":null})", Reply{}},
        {R"({})", Reply{}},
        {R"({"ok":"yes","code":"K7QM2P"})", std::nullopt},
        {R"({"code":123456})", std::nullopt},
        {R"({"error":{"text":"x"}})", std::nullopt},
        {R"([{"code":"K7QM2P"}])", std::nullopt},
        {"<html>502</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readReply(c.body), c.reply) << c.body;
}

TEST(CrewJson, MemberRoundTripsInKeyOrderAndDerivesTodayAndFace) {
    const std::optional<Board> b = readBoard(boardWith(member));
    ASSERT_TRUE(b);
    EXPECT_EQ(encode(toJson(b->members[0])), member);
    EXPECT_EQ(readBoard(encode(toJson(*b))), b);

    Member m = b->members[0];
    EXPECT_EQ(m.todayNow("2026-03-10"), 5);
    // The stored 5 minutes belong to the 10th, so asked about the 11th the same member reports 0.
    EXPECT_EQ(m.todayNow("2026-03-11"), 0);
    EXPECT_EQ(m.face(), "jax");
    m.avatar = "dragon";
    // An avatar name that is not known falls back to the default face.
    EXPECT_EQ(m.face(), "tulo");
    // Invalid UTF-8 cannot be written: no bytes rather than a broken body.
    EXPECT_EQ(encode(base::json::Json{{"name", std::string("\xff")}}), "");
}

} // namespace
