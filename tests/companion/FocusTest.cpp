#include "companion/Focus.h"

#include "island/HubFixture.h"
#include "shell/style/Look.h"

#include <gtest/gtest.h>
#include <memory>

using companion::Focus;
using testing_support::HubFixture;

namespace {

// Keeps the latest state, so a test can ask whether the glow is on without drawing it.
struct FakeGlow final : companion::Glow {
    bool shown = false;
    int shows = 0;
    void show() override {
        shown = true;
        ++shows;
    }
    void hide() override { shown = false; }
};

// Stands in for the desktop's app switches: a test calls activate, and pids to hide are noted, not
// acted on.
struct FakeActivations final : companion::Activations {
    Handler handler;
    std::vector<std::int64_t> hidden;
    void setHandler(Handler h) override { handler = std::move(h); }
    void hide(std::int64_t pid) override { hidden.push_back(pid); }
    // Plays an app coming to the front. Without a handler it does nothing; the default pid serves
    // tests that don't look at which process gets hidden.
    void activate(const std::string& name, std::int64_t pid = 42) {
        if (handler) handler(name, pid);
    }
};

// Holds the minutes of each lap asked for, in order, so an empty list means no lap was requested.
struct RecordingVisits final : services::Visits {
    std::vector<int> laps;
    void victoryLap(int minutes) override { laps.push_back(minutes); }
};

// 2026-01-05 09:00:00.4 UTC: 10:00:00.4 in Berlin.
const base::WallTime tenInBerlin =
    base::WallTime(std::chrono::seconds(1767603600)) + std::chrono::milliseconds(400);

// Takes whole Unix seconds; tests add or subtract chrono durations for fractions and period
// lengths.
base::WallTime utc(std::int64_t seconds) {
    return base::WallTime(std::chrono::seconds(seconds));
}

} // namespace

class FocusTest : public HubFixture {
protected:
    FakeGlow glow;
    FakeActivations activations;
    RecordingVisits visits;
    std::unique_ptr<Focus> focusPtr;

    void SetUp() override {
        // The base fixture is set up first, then the wall time is fixed, and Focus is built last
        // so that it starts on a known date.
        HubFixture::SetUp();
        clock.setWall(tenInBerlin);
        makeFocus();
    }
    // Also serves as an app restart within a test: the hub, clock and defaults stay, only Focus is
    // new. The new object is built before the old one is destroyed, as the assignment comes last.
    void makeFocus() {
        focusPtr = std::make_unique<Focus>(Focus::Deps{hub(), clock, defaults, fakes.crew, visits, glow,
                                                       activations, "Europe/Berlin", "en_US"});
    }
    Focus& focus() { return *focusPtr; }
    // The hub's one-second tick, `seconds` from now.
    void tickAfter(double seconds) {
        // The clock moves first, so timers due in this span have run before Focus sees the new
        // time. One call gives one tick, however long the span.
        clock.advance(seconds);
        focus().tick(clock.now());
    }
    void setBlocklist(std::vector<std::string> list) {
        // Works on a copy of the current config, so settings other than the blocklist keep their
        // values.
        TuloConfig c = hub().config();
        c.blocklist = std::move(list);
        hub().apply(c);
    }
    // An alert with an empty detail gives "", which stays distinct from "(none)" for no alert at
    // all.
    std::string detail() { return hub().alert() ? hub().alert()->detail : std::string("(none)"); }
    // Looks up the crew call by its logged text, so the minutes must match the period's length as
    // well as the call's name.
    int crewCalls(int minutes) { return fakes.log.count("crew.focusFinished " + std::to_string(minutes)); }
};

TEST_F(FocusTest, StartShowsItsAlertAndTheLiveItemCountsDown) {
    focus().start(25, false);
    EXPECT_EQ(shownTitle(), "Focus 25m started");
    EXPECT_EQ(detail(), "Stop or pause it any time from the island, or ⌃⌥F to pause.");
    ASSERT_EQ(hub().alert()->actions.size(), 2u);
    EXPECT_EQ(hub().alert()->actions[0].title, "Stop");
    EXPECT_EQ(hub().alert()->actions[1].title, "Pause");
    EXPECT_FALSE(hub().alert()->actions[0].primary || hub().alert()->actions[1].primary);
    EXPECT_EQ(hub().alert()->duration, 4);
    EXPECT_FALSE(hub().alert()->sound);
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_TRUE(glow.shown);

    int notices = 0;
    // Connected after start, so whatever start itself announces is not in the count.
    QObject::connect(&focus(), &Focus::changed, [&] { ++notices; });
    tickAfter(61); // each tick of a running period tells the glow and the views
    EXPECT_EQ(notices, 1);
    const auto live = focus().live();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->id, "focus");
    EXPECT_EQ(live->symbol, "scope");
    // 25 minutes are 1500 seconds; after 61 of them 1439 are left, which is 23 minutes and 59
    // seconds.
    EXPECT_EQ(live->text, "23:59");
    EXPECT_EQ(live->priority, 50);
    // Progress is the share used up and remainingFraction the share left, so the two add up to 1.
    EXPECT_NEAR(*live->progress, 61.0 / 1500, 1e-9);
    EXPECT_NEAR(focus().remainingFraction(), 1 - 61.0 / 1500, 1e-9);
}

TEST_F(FocusTest, APeriodEndsAtTheFirstTickAtOrAfterItsEnd) {
    struct Case {
        int minutes;
        bool lap;
    };
    // The lengths sit on both sides of the lap's threshold: 10 minutes still earns one, 9 does
    // not. The 9-minute period is otherwise treated the same and counts towards the day.
    for (const Case c : {Case{25, true}, Case{10, true}, Case{9, false}}) {
        SCOPED_TRACE(c.minutes);
        visits.laps.clear();
        focus().start(c.minutes, false);
        // One millisecond short of the end the period must still run; the next tick lands exactly
        // on the end and must finish it.
        tickAfter(c.minutes * 60 - 0.001);
        EXPECT_TRUE(focus().running());
        tickAfter(0.001);
        EXPECT_FALSE(focus().running());
        EXPECT_EQ(crewCalls(c.minutes), 1);
        EXPECT_EQ(shownTitle(), "Focus done");
        EXPECT_EQ(hub().alert()->actions[0].title, "Again");
        EXPECT_EQ(hub().alert()->actions[1].title, "Break 5m");
        EXPECT_TRUE(hub().alert()->actions[1].primary);
        EXPECT_EQ(hub().alert()->tint, Look::green());
        EXPECT_EQ(hub().alert()->duration, 12);
        EXPECT_EQ(hub().alert()->sound, std::optional<std::string>("Glass"));
        EXPECT_FALSE(glow.shown);
        // The lap is held back by lapDelay after the period ends, so the list is checked just
        // before and exactly at that moment.
        clock.advance(Focus::lapDelay - 0.001);
        EXPECT_TRUE(visits.laps.empty());
        clock.advance(0.001);
        EXPECT_EQ(visits.laps, c.lap ? std::vector<int>{c.minutes} : std::vector<int>{});
        // Longer than the alert's 12 seconds, so "Focus done" is gone before the next case starts.
        clock.advance(20);
    }
    EXPECT_EQ(focus().doneToday(), 3);
}

TEST_F(FocusTest, APauseFreezesTheClockForAnHourAndResumesWhereItStopped) {
    focus().start(25, false);
    tickAfter(15 * 60);
    focus().togglePause();
    EXPECT_TRUE(focus().paused());
    EXPECT_EQ(focus().live()->symbol, "pause.fill");
    // Six ticks of 600 seconds make the hour. That is far more than the 10 minutes left, so a
    // pause that let time run would end the period here.
    for (int i = 0; i < 3600; i += 600)
        tickAfter(600);
    EXPECT_TRUE(focus().running());
    EXPECT_EQ(focus().live()->text, "10:00");
    // 10 of 25 minutes are left: 600 / 1500 = 0.4.
    EXPECT_DOUBLE_EQ(focus().remainingFraction(), 0.4);
    EXPECT_TRUE(glow.shown); // a pause dims the glow, never hides it
    focus().togglePause();
    EXPECT_FALSE(focus().paused());
    // The resumed period owes exactly the 600 seconds it had at the pause: 599.9 must not end it
    // and the last 0.1 must.
    tickAfter(599.9);
    EXPECT_TRUE(focus().running());
    tickAfter(0.1);
    EXPECT_FALSE(focus().running());
    EXPECT_EQ(crewCalls(25), 1);
}

TEST_F(FocusTest, ABreakIsGreenCatchesNothingAndEndsWithItsOwnAlert) {
    // A break starts without an alert of its own, unlike a focus period, so "(none)" is expected
    // until it ends.
    focus().start(Focus::breakMinutes, true);
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_TRUE(focus().isBreak());
    EXPECT_EQ(focus().live()->symbol, "cup.and.saucer.fill");
    EXPECT_EQ(focus().live()->tint, Look::green());
    activations.activate("Slack");
    EXPECT_EQ(focus().caught(), 0);
    EXPECT_EQ(shownTitle(), "(none)");
    tickAfter(300);
    EXPECT_EQ(shownTitle(), "Break's over");
    ASSERT_EQ(hub().alert()->actions.size(), 1u);
    EXPECT_EQ(hub().alert()->actions[0].title, "Focus 25m");
    EXPECT_EQ(hub().alert()->sound, std::optional<std::string>("Hero"));
    // A finished break neither reaches the crew nor adds to the day's count.
    EXPECT_EQ(crewCalls(5), 0);
    EXPECT_EQ(focus().doneToday(), 0);
    hub().runAlertAction(0);
    EXPECT_TRUE(focus().running());
    EXPECT_FALSE(focus().isBreak());
}

TEST_F(FocusTest, BlocklistEntriesAreTrimmedLowerCasedAndFoundInsideNames) {
    struct Case {
        std::vector<std::string> list;
        std::string name;
        bool caught;
    };
    // The list of a default config, so the last cases check what a user has before editing
    // anything.
    const std::vector<std::string> fresh = TuloConfig{}.blocklist;
    // " Code " becomes "code", which is found inside "xcode". Entries that are blank after
    // trimming must be skipped, since an empty string is found inside every name and would catch
    // every app.
    for (const Case& c :
         {Case{{" Code "}, "Xcode", true}, Case{{" Code "}, "Visual Studio Code", true},
          Case{{"   "}, "Anything", false}, Case{{""}, "Slack", false}, Case{{"slack"}, "Slack", true},
          Case{{"SLACK"}, "slack", true}, Case{fresh, "Apple TV", true}, Case{fresh, "Plexamp tv", true},
          Case{fresh, "Firefox", false}, Case{fresh, "", false}}) {
        SCOPED_TRACE(c.name);
        setBlocklist(c.list);
        focus().start(25, false);
        activations.activate(c.name);
        EXPECT_EQ(focus().caught(), c.caught ? 1 : 0);
        // Each case starts from no running period and no alert, so a catch from one list can't
        // show up under the next.
        focus().stop();
        hub().dismissAlert();
    }
}

TEST_F(FocusTest, TheCatchNamesTheAppAndBackToWorkHidesIt) {
    focus().start(25, false);
    hub().dismissAlert();
    // No tick follows, so the title's 24m must come from the clock at the moment of the catch:
    // 1500 - 60 = 1440 seconds.
    clock.advance(60);
    activations.activate("Slack", 4321);
    EXPECT_EQ(shownTitle(), "Slack? 24m of focus left");
    EXPECT_EQ(detail(), "You asked me to catch this.");
    EXPECT_EQ(hub().alert()->sound, std::optional<std::string>("Funk"));
    EXPECT_EQ(hub().mood(), Mood::surprised);
    ASSERT_EQ(hub().alert()->actions.size(), 2u);
    EXPECT_EQ(hub().alert()->actions[1].title, "Back to work");
    EXPECT_TRUE(hub().alert()->actions[1].primary);
    hub().runAlertAction(1);
    // The pid given at the activation must travel through the alert's button to hide, so an
    // unusual value is used instead of the default 42.
    EXPECT_EQ(activations.hidden, std::vector<std::int64_t>{4321});
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(FocusTest, AppNamesShowAsOneElidedLineOfPlainText) {
    struct Case {
        std::string raw, shown;
    };
    // Line breaks and tabs turn into spaces, outer spaces go, and markup stays as literal text.
    // Sixty letters become 39 and an ellipsis, 40 characters in all.
    for (const Case& c : {Case{"Slack", "Slack"}, Case{"Evil\nApp\t<b>x</b>", "Evil App <b>x</b>"},
                          Case{std::string(60, 'a'), std::string(39, 'a') + "…"}, Case{"  Mail  ", "Mail"}}) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Focus::shownName(c.raw), c.shown);
    }
}

TEST_F(FocusTest, FiveMoreMinutesHoldsTheCatchUntilTheNextStart) {
    focus().start(25, false);
    hub().dismissAlert();
    activations.activate("Slack");
    EXPECT_EQ(hub().alert()->actions[0].title, "5 more min");
    hub().runAlertAction(0); // "5 more min"
    EXPECT_EQ(shownTitle(), "(none)");
    // The five minutes run from the button press. At 299.5 seconds the activation passes
    // uncounted; at 300.001 it is a catch again.
    clock.advance(299.5);
    activations.activate("Slack");
    EXPECT_EQ(focus().caught(), 1);
    clock.advance(0.501);
    activations.activate("Slack");
    EXPECT_EQ(focus().caught(), 2);

    hub().dismissAlert();
    // A fresh allowance is set so that the next start has something to clear; the activation right
    // after it must be caught.
    focus().allow(5);
    focus().start(25, false);
    EXPECT_FALSE(focus().allowUntil());
    hub().dismissAlert();
    activations.activate("Slack");
    EXPECT_EQ(focus().caught(), 1);
}

TEST_F(FocusTest, EndTellsHowOftenItCaughtYou) {
    struct Case {
        bool rest;
        int catches;
        std::string title, detail;
    };
    for (const Case& c :
         {Case{false, 0, "Focus stopped", ""}, Case{false, 2, "Focus stopped", "Caught you 2× this time."},
          Case{true, 0, "Break ended", ""}}) {
        SCOPED_TRACE(c.title + c.detail);
        focus().start(25, c.rest);
        // Activations of the same app in a row count one by one, even while the first catch's
        // alert is up.
        for (int i = 0; i < c.catches; ++i)
            activations.activate("Slack");
        // Gives the start and catch alerts time to run out, so that end's alert is shown at once
        // and not queued.
        clock.advance(30);
        focus().end();
        EXPECT_FALSE(focus().running());
        EXPECT_EQ(shownTitle(), c.title);
        EXPECT_EQ(detail(), c.detail);
        clock.advance(30);
    }
    focus().end(); // idle: nothing
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(FocusTest, TheCompletionCountsCatchesAndAgainWaitsBehindIt) {
    focus().start(25, false);
    activations.activate("Slack");
    activations.activate("Discord");
    clock.advance(30);
    tickAfter(1500);
    EXPECT_EQ(shownTitle(), "Focus done");
    EXPECT_EQ(detail(), "1 today · caught you 2×. Take 5 minutes.");
    hub().runAlertAction(0); // "Again"
    // "Again" starts the period at once, though its start alert has to queue until "Focus done"
    // has had its 12 seconds. 12.5 seconds later the queued one is on screen.
    EXPECT_TRUE(focus().running());
    EXPECT_EQ(focus().caught(), 0);
    EXPECT_EQ(shownTitle(), "Focus done");
    EXPECT_EQ(hub().queued(), 1u);
    clock.advance(12.5);
    EXPECT_EQ(shownTitle(), "Focus 25m started");
}

TEST_F(FocusTest, TheGlowFollowsTheSettingMidRun) {
    focus().start(25, false);
    EXPECT_TRUE(glow.shown);
    TuloConfig c = hub().config();
    c.edgeGlow = false;
    hub().apply(c);
    // Called by hand after each apply, so this covers what updateGlow makes of the setting, not
    // how a config change gets there.
    focus().updateGlow();
    EXPECT_FALSE(glow.shown);
    c.edgeGlow = true;
    hub().apply(c);
    focus().updateGlow();
    EXPECT_TRUE(glow.shown);
    focus().end();
    EXPECT_FALSE(glow.shown);
}

TEST_F(FocusTest, RestartingCountsNothingForTheInterruptedPeriod) {
    focus().start(25, false);
    activations.activate("Slack");
    tickAfter(600);
    focus().start(10, false);
    EXPECT_EQ(focus().caught(), 0);
    // The new length replaces the old one: 10 minutes are 600 seconds, not what was left of the
    // 25.
    EXPECT_DOUBLE_EQ(focus().length(), 600);
    tickAfter(600);
    // The interrupted period had run 600 of its 1500 seconds. Neither the crew nor the day's count
    // may hear of it, so only the 10-minute one shows up.
    EXPECT_EQ(crewCalls(25), 0);
    EXPECT_EQ(crewCalls(10), 1);
    EXPECT_EQ(focus().doneToday(), 1);
}

TEST(FocusDayKey, IsTheLocalDateInTheUsersZoneAndCalendar) {
    struct Case {
        std::int64_t utcSeconds;
        const char* zone;
        const char* locale;
        const char* key;
    };
    // The same instant, 1767654000, is midnight in Berlin but 18:00 the day before in New York.
    // The locale's calendar sets the year, 2026 + 543 = 2569 in the Buddhist one, while de_DE
    // leaves the key's form unchanged. The last case is 03:00 on the day the clocks go forward.
    for (const Case& c :
         {Case{1767653999, "Europe/Berlin", "en_US", "tulo.focus.2026-01-05"}, // 23:59:59
          Case{1767654000, "Europe/Berlin", "en_US", "tulo.focus.2026-01-06"}, // 00:00:00
          Case{1767654000, "America/New_York", "de_DE", "tulo.focus.2026-01-05"},
          Case{1767654000, "Europe/Berlin", "th_TH@calendar=buddhist", "tulo.focus.2569-01-06"},
          Case{1774746000, "Europe/Berlin", "en_US", "tulo.focus.2026-03-29"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Focus::todayKey(utc(c.utcSeconds), c.zone, c.locale), c.key);
    }
}

// A period that ends on a new day starts that day's count afresh.
TEST_F(FocusTest, EachCompletionCountsUnderTheDayItEnds) {
    // Ends at 23:59:59.5 and at 00:00:30 Berlin time.
    clock.setWall(utc(1767653999) + std::chrono::milliseconds(500) - std::chrono::minutes(25));
    focus().start(25, false);
    tickAfter(1500);
    EXPECT_EQ(defaults.integer("tulo.focus.2026-01-05"), 1);
    // Puts the wall clock back to 23:35:30 on the 5th, so this period starts on one day and ends
    // on the next. It must count for the 6th only.
    clock.setWall(utc(1767654030) - std::chrono::minutes(25));
    focus().start(25, false);
    tickAfter(1500);
    EXPECT_EQ(defaults.integer("tulo.focus.2026-01-05"), 1);
    EXPECT_EQ(defaults.integer("tulo.focus.2026-01-06"), 1);
    EXPECT_EQ(focus().doneToday(), 1);
    EXPECT_EQ(shownTitle(), "Focus done");
    EXPECT_EQ(detail(), "1 today. Take 5 minutes.");
}

TEST_F(FocusTest, AfterARestartTheCountAddsToWhatTheDayHolds) {
    defaults.setInteger("tulo.focus.2026-01-05", 3);
    // The stored 3 must be picked up by a new Focus before it has finished anything, and the next
    // completion must add to it, not start from 1.
    makeFocus();
    EXPECT_EQ(focus().doneToday(), 3);
    focus().start(25, false);
    tickAfter(1500);
    EXPECT_EQ(focus().doneToday(), 4);
    EXPECT_EQ(defaults.integer("tulo.focus.2026-01-05"), 4);
}

TEST_F(FocusTest, AClockChangeDayKeepsOneCount) {
    // 2026-03-29 in Berlin: 01:59:59 is followed by 03:00:00.
    clock.setWall(utc(1774745999) - std::chrono::minutes(25)); // ends 01:59:59 CET
    focus().start(25, false);
    tickAfter(1500);
    // Starts at 01:36 CET, so the period runs across the skipped hour. Both ends fall on the same
    // local date and must share one key.
    clock.setWall(utc(1774746060) - std::chrono::minutes(25)); // ends 03:01:00 CEST
    focus().start(25, false);
    tickAfter(1500);
    EXPECT_EQ(defaults.integer("tulo.focus.2026-03-29"), 2);
    EXPECT_EQ(focus().doneToday(), 2);
}
