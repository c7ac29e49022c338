// Friends' visits on virtual time: which syncs call for a visit and with what words, the hourly
// limit and the camera, the queue with its sounds, the stored "seen" map, and the walk.
#include "companion/Visits.h"

#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "companion/VisitFigure.h"
#include "companion/VisitRules.h"
#include "companion/VisitWalk.h"
#include "island/FakeNeighbours.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSounds.h"

#include <cmath>
#include <gtest/gtest.h>

using services::CrewBoard;
using services::CrewMember;
using VisitRules::Visit;

namespace {

// 2026-01-05 09:00:00 UTC, the manual scheduler's start.
constexpr std::int64_t start = 1767603600;
// The UTC date of start. Rows stamped with another day count zero minutes, so the two constants
// have to move together.
const std::string today = "2026-01-05";

// Builds a row reported today whose name and buddy are made from the id, so expected texts can be
// spelled out ("Ana F1", "Pip F1"). Minutes and focusMin are in minutes, focusAt in epoch seconds;
// a focusAt of 0 means no focus finished yet.
CrewMember member(std::string id, std::int64_t minutes, std::int64_t focusAt = 0, std::int64_t focusMin = 0) {
    CrewMember m;
    m.id = id;
    m.name = "Ana " + id;
    m.avatar = "jax";
    m.buddy = "Pip " + id;
    m.today = minutes;
    m.day = today;
    m.focusAt = focusAt;
    m.focusMin = focusMin;
    return m;
}

CrewBoard board(std::string code, std::vector<CrewMember> members) {
    return CrewBoard{std::move(code), "Crew " + code, std::move(members)};
}

// Runs one sync at the fixed moment for the user ME000000. The seen map is updated in place, so
// handing the same map to a second call acts as the next sync. workedToday is in seconds and
// counts only when the user has no row.
std::vector<Visit> noticed(const std::vector<CrewBoard>& old, const std::vector<CrewBoard>& now,
                           VisitRules::Seen& seen, double workedToday = 0) {
    const std::string me = "ME000000";
    return VisitRules::notice({old, now, me, start, today, workedToday}, seen);
}

} // namespace

// Both limits are strict: 1199 s ago visits and 1200 s does not, 10 minutes visit and 9 do not. A
// focus is known by its end time, so a mark equal to focusAt silences it, while an older mark
// (start - 4000 against start - 60) lets the later focus through.
TEST(VisitRules, AFinishedFocusVisitsWithinTwentyMinutesWhenLongerThanNineAndNotToldBefore) {
    struct Case {
        const char* name;
        std::int64_t ago, focusAt, minutes;
        std::optional<std::int64_t> seenBefore;
        bool visits;
    };
    const Case cases[] = {
        {"1199 s ago", 1199, start - 1199, 10, {}, true},
        {"1200 s ago", 1200, start - 1200, 10, {}, false},
        {"9 minutes", 60, start - 60, 9, {}, false},
        {"no focus yet", 0, 0, 30, {}, false},
        {"the same focus again", 60, start - 60, 25, start - 60, false},
        {"a later focus", 60, start - 60, 25, start - 4000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisitRules::Seen seen;
        if (c.seenBefore) seen["F1"] = *c.seenBefore;
        // The old boards are empty on purpose: unlike a pass, a finished focus needs no earlier
        // sync to compare with. The friend's 5 minutes cannot add a pass here either.
        const auto visits = noticed({}, {board("AAAAAA", {member("F1", 5, c.focusAt, c.minutes)})}, seen);
        ASSERT_EQ(visits.size(), c.visits ? 1u : 0u);
        if (!c.visits) continue;
        EXPECT_EQ(visits[0].avatar, Avatar::jax);
        EXPECT_EQ(visits[0].line, "Ana F1 just finished " + std::to_string(c.minutes) + " min of focus!");
        EXPECT_EQ(visits[0].sub, "Pip F1 came to tell you. Your turn?");
        EXPECT_EQ(seen.at("F1"), c.focusAt) << "told once";
        // The second call gets the map the first one wrote, which shows that noticing a focus
        // marks it without help from the caller.
        EXPECT_TRUE(noticed({}, {board("AAAAAA", {member("F1", 5, c.focusAt, c.minutes)})}, seen).empty());
    }
}

// A pass needs the friend at or below the user before and strictly above now, with the user above
// 0. At 40 against 40, moving to 41 passes; going from 30 to 40 only draws level. The user's
// minutes are equal on both boards, so the friend's change alone decides.
TEST(VisitRules, AFriendPassesTheUserOnlyByOvertakingTodayAgainstTheLastSync) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> friendBefore; // none: no board in the last sync
        std::int64_t me, friendNow;
        bool passes;
    };
    const Case cases[] = {
        {"30 to 45 against 40", 30, 40, 45, true},
        {"already ahead", 41, 40, 45, false},
        {"level before, ahead now", 40, 40, 41, true},
        {"not past yet", 30, 40, 40, false},
        {"the user at 0", 0, 0, 45, false},
        {"first sync after launch", std::nullopt, 40, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CrewBoard> old;
        // Without a value the old list stays empty, as on the first sync after launch. A friend
        // already ahead then gives no visit, since nothing shows they were behind.
        if (c.friendBefore)
            old = {board("AAAAAA", {member("ME000000", c.me), member("F1", *c.friendBefore)})};
        const std::vector<CrewBoard> now = {
            board("AAAAAA", {member("ME000000", c.me), member("F1", c.friendNow)})};
        VisitRules::Seen seen;
        const auto visits = noticed(old, now, seen);
        ASSERT_EQ(visits.size(), c.passes ? 1u : 0u);
        if (!c.passes) continue;
        EXPECT_EQ(visits[0].line, "Ana F1 just passed you!");
    }
    // The second line reads the friend's span today and their buddy's name.
    VisitRules::Seen seen;
    const auto visits = noticed({board("AAAAAA", {member("ME000000", 40), member("F1", 30)})},
                                {board("AAAAAA", {member("ME000000", 40), member("F1", 45)})}, seen);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].sub, "45m today. Pip F1 is a little smug about it.");
    // A pass leaves no mark. It is not repeated because the next sync's old board already shows
    // the friend ahead.
    EXPECT_TRUE(seen.empty());
}

TEST(VisitRules, TheUsersMinutesComeFromTheirRowElseTheLedgerAndOtherDaysCountZero) {
    // The friend goes from 30 to 45 in both ledger cases. 2400 s are 40 minutes, so that crosses
    // the user; 59 s are cut to 0 minutes, and a user at 0 cannot be passed.
    VisitRules::Seen seen;
    // Not on the first board: 40 minutes from the ledger (2400 s) stand in.
    EXPECT_EQ(
        noticed({board("AAAAAA", {member("F1", 30)})}, {board("AAAAAA", {member("F1", 45)})}, seen, 2400)
            .size(),
        1u);
    EXPECT_TRUE(
        noticed({board("AAAAAA", {member("F1", 30)})}, {board("AAAAAA", {member("F1", 45)})}, seen, 59)
            .empty())
        << "under a minute is 0";
    // A friend's report from yesterday counts 0 today, whatever its minutes.
    CrewMember stale = member("F1", 500);
    // If the day were ignored, 500 minutes would be far past the user's 40 and give a visit.
    stale.day = "2026-01-04";
    EXPECT_TRUE(noticed({board("AAAAAA", {member("ME000000", 40), member("F1", 30)})},
                        {board("AAAAAA", {member("ME000000", 40), stale})}, seen)
                    .empty());
}

TEST(VisitRules, AFriendInTwoCrewsIsJudgedOnceWithTheFirstBoardThatListsThem) {
    // Only the second crew's old board shows the friend behind; the first board, judged alone,
    // had no earlier sync, so no pass. The finished focus is told once, not once per crew.
    VisitRules::Seen seen;
    const std::vector<CrewBoard> old = {board("BBBBBB", {member("ME000000", 40), member("F1", 30)})};
    const std::vector<CrewBoard> now = {
        board("AAAAAA", {member("ME000000", 40), member("F1", 45, start - 100, 20)}),
        board("BBBBBB", {member("ME000000", 40), member("F1", 45, start - 100, 20)}),
    };
    const auto visits = noticed(old, now, seen);
    // One visit covers two things: the focus is not told again for the second crew, and no pass is
    // added beside it although BBBBBB shows 30 to 45 across 40.
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].line, "Ana F1 just finished 20 min of focus!");
    seen.clear();
    const std::vector<CrewBoard> noFocus = {board("AAAAAA", {member("ME000000", 40), member("F1", 45)}),
                                            board("BBBBBB", {member("ME000000", 40), member("F1", 45)})};
    // Judged by BBBBBB this would be a pass. The empty result shows that AAAAAA, listed first,
    // settles it even when it has nothing to compare with.
    EXPECT_TRUE(noticed(old, noFocus, seen).empty());
}

// Reading never fails outwards: a wrong top-level type, a value that is not an integer, cut-off
// text, an invalid byte and a missing value give the same empty map. Such a map holds no marks, so
// a recent focus may be told once more.
TEST(VisitRules, TheSeenMapIsACompactJsonObjectAndAnythingElseReadsEmpty) {
    EXPECT_EQ(VisitRules::writeSeen({{"F1", 1767603000}, {"F2", 5}}), R"({"F1":1767603000,"F2":5})");
    EXPECT_EQ(VisitRules::readSeen(std::string(R"({"F1":1767603000,"F2":5})")),
              (VisitRules::Seen{{"F1", 1767603000}, {"F2", 5}}));
    for (const char* bad :
         {"", "[]", "null", "7", "{\"F1\":1.5}", "{\"F1\":\"3\"}", "{\"F1\":null}", "{\"F1\":1", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(VisitRules::readSeen(std::string(bad)).empty());
    }
    EXPECT_TRUE(VisitRules::readSeen(std::nullopt).empty());
}

// The calls share one list and build on each other, so their order matters. Admitting adds the
// moment to the list; refusing for the camera leaves it alone.
TEST(VisitRules, AtMostThreeVisitsAreAdmittedInAnHourAndNoneWhileACameraIsInUse) {
    const base::WallTime t0{std::chrono::seconds(start)};
    // Fractional seconds do not convert to the clock's tick by themselves, hence the cast; 3599.9
    // needs the fraction to land just inside the hour.
    auto at = [&](double s) {
        return t0 + std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(s));
    };
    std::vector<base::WallTime> recent;
    EXPECT_FALSE(VisitRules::admit(recent, at(0), true)) << "camera on";
    EXPECT_TRUE(recent.empty()) << "a dropped visit does not count";
    EXPECT_TRUE(VisitRules::admit(recent, at(0), false));
    EXPECT_TRUE(VisitRules::admit(recent, at(10), false));
    EXPECT_TRUE(VisitRules::admit(recent, at(20), false));
    EXPECT_FALSE(VisitRules::admit(recent, at(3599.9), false)) << "the fourth within the hour";
    EXPECT_TRUE(VisitRules::admit(recent, at(3600), false)) << "an hour after the first";
    // The admissions at 10, 20 and 3600 s are still within the hour at 3605 s. The next place
    // opens at 3610 s.
    EXPECT_FALSE(VisitRules::admit(recent, at(3605), false));
}

// Line breaks, tabs and carriage returns each turn into one space and are not trimmed or merged.
// The buddy name ends in a carriage return, so its space and the one before "came" stand side by
// side in the second line.
TEST(VisitRules, TextsFromFriendsStayOnOneLine) {
    VisitRules::Seen seen;
    CrewMember m = member("F1", 5, start - 10, 15);
    m.name = "Ana\nRow 2";
    m.buddy = "Pip\tX\r";
    const auto visits = noticed({}, {board("AAAAAA", {m})}, seen);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].line, "Ana Row 2 just finished 15 min of focus!");
    EXPECT_EQ(visits[0].sub, "Pip X  came to tell you. Your turn?");
}

TEST(VisitWalk, TheBuddyWalksInWigglesAtTheCentreAndLeavesByTheEnd) {
    const double w = 1000, c = 500;
    struct Case {
        double t, x;
        std::optional<double> bubble;
    };
    const Case cases[] = {
        {-1, -40, {}},
        {0, -40, {}},
        {1.25, (c + 40) * (1 - 0.125) - 40, {}},
        {2.3, (c + 40) * (1 - std::pow(1 - 2.3 / 2.5, 3)) - 40, {}},
        {2.4, (c + 40) * (1 - std::pow(1 - 2.4 / 2.5, 3)) - 40, 0.5},
        {2.5, c, 1},
        {5.0, c, 1},
        {5.1, c + (c + 60) * std::pow(0.1 / 2.5, 3), 0.5},
        {5.2, c + (c + 60) * std::pow(0.2 / 2.5, 3), {}},
        {7.5, w + 60, {}},
        {7.7, w + 60, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.t);
        const VisitWalk::Pose p = VisitWalk::at(k.t, w);
        EXPECT_NEAR(p.x, k.x, 1e-9);
        // Stops the test before the bubble is dereferenced when only one side has a value.
        ASSERT_EQ(p.bubble.has_value(), k.bubble.has_value());
        if (k.bubble) {
            EXPECT_NEAR(*p.bubble, *k.bubble, 1e-9);
        }
    }
    // Walking: a hop and a small tilt, no pulse. At the centre: no hop, a larger tilt, a pulse.
    const VisitWalk::Pose walking = VisitWalk::at(1.0, w);
    EXPECT_NEAR(walking.tilt, 6 * std::sin(9.0), 1e-9);
    EXPECT_NEAR(walking.hop, 5 * std::abs(std::sin(9.0)), 1e-9);
    // The hop is subtracted from the resting 64, so y is at its largest when the buddy touches
    // down.
    EXPECT_NEAR(walking.y, 64 - walking.hop, 1e-9);
    EXPECT_EQ(walking.pulse, 0);
    // 2.5 s is the very border, and it already counts as standing at the centre.
    const VisitWalk::Pose centre = VisitWalk::at(2.5, w);
    EXPECT_NEAR(centre.tilt, 14 * std::sin(35.0), 1e-9);
    EXPECT_EQ(centre.hop, 0);
    EXPECT_EQ(centre.y, 64);
    EXPECT_NEAR(centre.pulse, 0.4 * std::abs(std::sin(17.5)), 1e-9);
}

TEST(VisitWalk, TheStripSpansTheScreenUnderTheTopBar) {
    // A 1920 x 1080 screen whose top bar takes 27 points (y up: the visible frame ends at 1053).
    const geo::Rect strip = VisitWalk::strip({0, 0, 1920, 1080}, {0, 40, 1900, 1013});
    // The top edge comes from the visible frame, 1053 - 96 = 957. Left edge and width come from
    // the full frame, so the visible width of 1900 does not narrow the strip.
    EXPECT_EQ(strip, (geo::Rect{0, 957, 1920, 96}));
    // A second screen with a negative origin: its visible frame ends at -200 + 1000 = 800, which
    // puts the strip at 704.
    EXPECT_EQ(VisitWalk::strip({1920, -200, 1280, 1024}, {1920, -200, 1280, 1000}),
              (geo::Rect{1920, 704, 1280, 96}));
    // Without a top bar the island's band (32 points here) would cover the bubble: the strip
    // starts under it. A top bar taller than the band, or a band out of reach, changes nothing.
    EXPECT_EQ(VisitWalk::strip({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1048.0), (geo::Rect{0, 952, 1920, 96}));
    // The lower of the two limits wins. A band at 1060 lies above the visible end at 1053, so the
    // result stays 957.
    EXPECT_EQ(VisitWalk::strip({0, 0, 1920, 1080}, {0, 40, 1900, 1013}, 1060.0), (geo::Rect{0, 957, 1920, 96}));
    // A limit of 50 would push the strip below the screen, so it is ignored and 1080 - 96 = 984
    // remains.
    EXPECT_EQ(VisitWalk::strip({0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 50.0), (geo::Rect{0, 984, 1920, 96}));
}

namespace {

// Notes what would be drawn: every rectangle in order of showing, and how often hiding was asked
// for. Tests use it to tell a change of visitor from a real end.
struct RecordingStrip final : companion::Visits::Strip {
    std::vector<geo::Rect> shows;
    int hides = 0;
    void show(const geo::Rect& rect) override { shows.push_back(rect); }
    void hide() override { ++hides; }
};

} // namespace

// Visits runs here on fakes and a clock that moves only when a test advances it. The visits member
// is declared last so that it is destroyed first, while the strip and the fakes it was given still
// exist.
class VisitsTest : public ::testing::Test {
protected:
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeScreens screens;
    testing_support::FakeNeighbours fakes;
    RecordingStrip strip;
    // Seconds in the user's ledger, read through the callback at the time of need. At 0 a user
    // without a row cannot be passed.
    double worked = 0;
    std::unique_ptr<companion::Visits> visits;

    void SetUp() override {
        platform::ScreenDescription one;
        one.name = "one";
        one.frame = {0, 0, 1920, 1080};
        // The visible frame ends 27 points below the top of the screen, which gives the strip its
        // y of 957.
        one.visibleFrame = {0, 0, 1920, 1053};
        screens.list = {one};
        screens.main = 0;
        fakes.buddy.nameValue = "Miso";
        visits = std::make_unique<companion::Visits>(companion::Visits::Deps{
            clock, defaults, sounds, screens, fakes.onAir, fakes.buddy, [this] { return worked; }, "UTC"});
        // The fixture keeps ownership of the strip; only its address is handed over.
        visits->setStrip(&strip);
    }
    // Counts just the visit sound, so another sound in the list would not disturb the totals.
    std::size_t pops() const {
        return std::size_t(
            std::count(sounds.played.begin(), sounds.played.end(), *platform::soundThemeId("Pop")));
    }
    // Gives a readable text when nobody is visiting, so a failed check prints it instead of
    // dereferencing an empty value.
    std::string shownLine() const { return visits->current() ? visits->current()->line : "(none)"; }
};

TEST_F(VisitsTest, TwoVisitsFollowEachOtherEverySevenPointSevenSecondsEachWithAPop) {
    visits->victoryLap(25);
    visits->victoryLap(12);
    EXPECT_EQ(shownLine(), "25 minutes of focus. Nice!");
    EXPECT_EQ(visits->current()->sub, "Miso is doing a victory lap.");
    // The visit on show is not part of the queue; only the second one waits.
    EXPECT_EQ(visits->queue().size(), 1u);
    EXPECT_EQ(pops(), 1u);
    ASSERT_EQ(strip.shows.size(), 1u);
    EXPECT_EQ(strip.shows[0], (geo::Rect{0, 957, 1920, 96})) << "under the top bar of the main screen";
    const auto firstStart = visits->startedAt();

    // The change is due at 7.70 s. Stopping at 7.69 s and then adding 0.01 s pins it from both
    // sides.
    clock.advance(7.69);
    EXPECT_EQ(shownLine(), "25 minutes of focus. Nice!");
    clock.advance(0.01);
    EXPECT_EQ(shownLine(), "12 minutes of focus. Nice!");
    EXPECT_EQ(visits->startedAt() - firstStart, std::chrono::milliseconds(7700));
    EXPECT_EQ(pops(), 2u);
    EXPECT_EQ(strip.shows.size(), 2u);
    // The strip is shown again for the second visitor without being hidden in between. Hiding
    // comes once, when the queue has run dry at 15.4 s.
    EXPECT_EQ(strip.hides, 0);

    clock.advance(7.7);
    EXPECT_FALSE(visits->current());
    EXPECT_FALSE(visits->showing());
    EXPECT_EQ(strip.hides, 1);
    EXPECT_EQ(pops(), 2u);
}

TEST_F(VisitsTest, TheFourthVisitOfTheHourIsDroppedEvenWhileOthersWait) {
    // The limit applies when a visit is asked for, not when it starts. Four requests at the same
    // moment leave one on show and two waiting, and the fourth is gone for good.
    for (int i = 0; i < 4; ++i)
        visits->victoryLap(10 + i);
    EXPECT_EQ(visits->queue().size(), 2u);
    EXPECT_EQ(visits->recent().size(), 3u);
    // The three visits are over after 23.1 s; the rest of the hour is needed for their places in
    // the limit to free up.
    clock.advance(3600);
    EXPECT_FALSE(visits->current());
    visits->victoryLap(30);
    EXPECT_EQ(shownLine(), "30 minutes of focus. Nice!") << "an hour after the first";
}

TEST_F(VisitsTest, AFocusFinishedWhileTheCameraIsOnIsMarkedSeenAndNeverVisits) {
    // The row's day has to come from the same clock and zone as the object under test, or its
    // minutes would count as another day's.
    const std::string day = services::crewDayKey(clock.now(), "UTC");
    CrewMember f = member("F1", 5, start - 30, 25);
    f.day = day;
    const std::vector<CrewBoard> boards = {board("AAAAAA", {f})};
    fakes.onAir.cameraValue = true;
    visits->notice({}, boards, "ME000000");
    EXPECT_FALSE(visits->current());
    EXPECT_TRUE(sounds.played.empty());
    // The mark is stored although the camera kept the visit away, so dropping comes after marking.
    EXPECT_EQ(VisitRules::readSeen(defaults.data(VisitRules::seenKey)),
              (VisitRules::Seen{{"F1", start - 30}}));

    fakes.onAir.cameraValue = false;
    // With the camera off again the focus is still only 30 s old. The stored mark alone keeps it
    // from visiting, and the empty list of recent visits confirms that none was admitted.
    visits->notice(boards, boards, "ME000000");
    EXPECT_FALSE(visits->current());
    EXPECT_TRUE(visits->recent().empty());
}

TEST_F(VisitsTest, ASyncsVisitsComeInBoardOrderAndTheSeenValueIsReplacedWhole) {
    // Puts a text where the marks are expected. It reads as no marks, and the next sync writes
    // over it instead of failing or merging.
    defaults.setText(VisitRules::seenKey, "not a data value");
    const std::string day = services::crewDayKey(clock.now(), "UTC");
    // F2 finished one second before F1 but stands second on the board, so the expected order
    // cannot come from the times. F1's 50 minutes against the user's 40 are no pass, as there is
    // no earlier board.
    CrewMember a = member("F1", 50, start - 60, 15), b = member("F2", 5, start - 61, 11);
    a.day = b.day = day;
    CrewMember meRow = member("ME000000", 40);
    meRow.day = day;
    visits->notice({}, {board("AAAAAA", {meRow, a, b})}, "ME000000");
    EXPECT_EQ(shownLine(), "Ana F1 just finished 15 min of focus!");
    ASSERT_EQ(visits->queue().size(), 1u);
    EXPECT_EQ(visits->queue()[0].line, "Ana F2 just finished 11 min of focus!");
    EXPECT_EQ(defaults.data(VisitRules::seenKey),
              std::optional<std::string>(R"({"F1":1767603540,"F2":1767603539})"));
}

TEST_F(VisitsTest, WithoutAMainScreenNothingIsDrawnButTheVisitStillRunsItsCourse) {
    // Without a main screen there is no rectangle to compute. The sound and the 7.7 s timing do
    // not depend on it, so a queue would not get stuck.
    screens.main.reset();
    visits->victoryLap(20);
    EXPECT_TRUE(visits->showing());
    EXPECT_TRUE(strip.shows.empty());
    EXPECT_EQ(pops(), 1u);
    clock.advance(7.7);
    EXPECT_FALSE(visits->showing());
}

TEST(VisitFigure, TurnsItsPictureClockwiseAboutThePivot) {
    QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the alpha checks mean
    // anything.
    image.fill(Qt::transparent);
    for (int y = 9; y <= 11; ++y)
        for (int x = 15; x <= 17; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255)); // right of the pivot
    // Pixel centres lie at half steps, so 10.5 is the middle of pixel 10. The block's centre at
    // (16, 10) is 6 to the right and lands 6 below, at (10, 16), after a quarter turn, since y
    // grows downwards.
    const QPointF pivot(10.5, 10.5);
    EXPECT_EQ(VisitFigure::turned(image, 0, pivot), image);
    const QImage quarter = VisitFigure::turned(image, 90, pivot);
    EXPECT_EQ(qAlpha(quarter.pixel(10, 16)), 255) << "below the pivot on screen";
    EXPECT_EQ(qAlpha(quarter.pixel(16, 10)), 0);
    // The opposite side stays empty too, which rules out a mirrored picture or a half turn.
    EXPECT_EQ(qAlpha(quarter.pixel(4, 10)), 0);
    const QImage back = VisitFigure::turned(image, -90, pivot);
    EXPECT_EQ(qAlpha(back.pixel(10, 4)), 255) << "above it when turned the other way";
}
