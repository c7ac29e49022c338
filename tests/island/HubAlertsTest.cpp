// Alerts: presenting, timing, the queue and its pause, the pointer holding an alert, phases.
#include "shell/style/Accent.h"
#include "island/HubFixture.h"

using testing_support::HubFixture;

namespace {

// Time moves only when a test advances the clock, so an alert's last millisecond and the pause
// after it can be checked exactly.
class HubAlertsTest : public HubFixture {};

TEST_F(HubAlertsTest, PresentsAtOncePlaysItsSoundAndEndsAfterItsDuration) {
    IslandAlert a = alert("Saved", 2.0);
    // The alert's name is looked up in a table: "Glass" plays the sound called "complete".
    a.sound = "Glass";
    hub().show(a);
    EXPECT_EQ(shownTitle(), "Saved");
    EXPECT_EQ(sounds.played, std::vector<std::string>{"complete"});
    EXPECT_EQ(hub().animation("alert"), AnimationHint::spring());
    EXPECT_EQ(layouts, 1);
    clock.advance(1.999);
    EXPECT_EQ(shownTitle(), "Saved");
    clock.advance(0.001);
    EXPECT_FALSE(hub().alert());
}

TEST_F(HubAlertsTest, SoundNamesOutsideTheTablePlayNothing) {
    // The lookup is exact, so a different case, a trailing space or a path finds no entry.
    for (const char* name : {"glass", "../../usr/share/sounds/x.oga", "", "Glass "}) {
        IslandAlert a = alert(name, 1.0);
        a.sound = name;
        hub().show(a);
        // Two seconds outlast the one-second alert and the pause. Without this the next alert
        // would only be queued, and its sound name would never be tried.
        clock.advance(2);
    }
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(HubAlertsTest, QueuedAlertsFollowEachOtherAfterThePause) {
    hub().show(alert("one", 1));
    hub().show(alert("two", 1));
    hub().show(alert("three", 1));
    // The alert on screen is not counted as queued.
    EXPECT_EQ(hub().queued(), 2u);
    clock.advance(1); // one ends
    EXPECT_EQ(shownTitle(), "(none)");
    clock.advance(0.349);
    EXPECT_EQ(shownTitle(), "(none)");
    // 0.349 + 0.0011 lands just past 0.35, which leaves room for rounding in the sum.
    clock.advance(0.0011); // the pause is 0.35 s
    EXPECT_EQ(shownTitle(), "two");
    // One second for "two" to run out, then the 0.35 s pause.
    clock.advance(1.35);
    EXPECT_EQ(shownTitle(), "three");
}

TEST_F(HubAlertsTest, ShowDuringThePauseWaitsBehindTheOneAlreadyComing) {
    hub().show(alert("one", 1));
    hub().show(alert("two", 1));
    clock.advance(1); // one ends; two is in the pause
    hub().show(alert("three", 1));
    EXPECT_EQ(shownTitle(), "(none)") << "nothing jumps the pause";
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "two");
    clock.advance(1.35);
    EXPECT_EQ(shownTitle(), "three");
}

TEST_F(HubAlertsTest, ListeningEndingDuringThePauseKeepsTheLineInOrder) {
    hub().show(alert("one", 1));
    hub().show(alert("two", 1));
    // Dismissing starts the same pause as running out does.
    hub().dismissAlert(); // two goes into the pause
    hub().setListening(true);
    hub().show(alert("three", 1));
    // The end of listening normally presents the next alert at once. With a pause still pending it
    // must not, or "three" would overtake "two".
    hub().setListening(false);
    EXPECT_EQ(shownTitle(), "(none)") << "two is still coming; three waits behind it";
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "two");
    clock.advance(1.35);
    EXPECT_EQ(shownTitle(), "three");
}

TEST_F(HubAlertsTest, PauseEndingDuringADropKeepsTheAlertAtTheHead) {
    hub().show(alert("one", 1));
    hub().show(alert("two", 1));
    hub().show(alert("three", 1));
    clock.advance(1); // one ends; two is in the pause
    hub().beginDrop();
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "(none)");
    // "two" has gone back to the head of the queue, so it is counted again together with "three".
    EXPECT_EQ(hub().queued(), 2u);
    hub().endDropSoon();
    // Half a second covers the delay in endDropSoon; after it a fresh pause runs before "two"
    // appears.
    clock.advance(0.5); // the drag ended elsewhere: compact, nothing on screen
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "two");
    clock.advance(1.35);
    EXPECT_EQ(shownTitle(), "three");
}

TEST_F(HubAlertsTest, PauseEndingDuringListenKeepsTheAlertForLater) {
    hub().show(alert("one", 1));
    hub().show(alert("two", 1));
    clock.advance(1);
    hub().setListening(true);
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_EQ(hub().queued(), 1u);
    // The pause already ran out while listening, so nothing is left to wait for.
    hub().setListening(false);
    EXPECT_EQ(shownTitle(), "two");
}

TEST_F(HubAlertsTest, ShowDuringDropIsDroppedForGood) {
    hub().beginDrop();
    // A drop discards a new alert, whereas listening queues it.
    hub().show(alert("lost"));
    hub().endDropSoon();
    clock.advance(10);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_EQ(hub().queued(), 0u);
}

TEST_F(HubAlertsTest, BeginDropRemovesTheAlertWithoutAnimationAndForGood) {
    hub().show(alert("gone"));
    hub().beginDrop();
    EXPECT_FALSE(hub().alert());
    // The hint is replaced as well, so the spring set when the alert was shown does not animate
    // its removal.
    EXPECT_EQ(hub().animation("alert"), AnimationHint::none());
    hub().endDropSoon();
    clock.advance(10);
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(HubAlertsTest, ShowDuringListenIsPresentedWhenListeningEndsWithoutPause) {
    hub().setListening(true);
    hub().show(alert("later"));
    // Waiting time does not use up the alert's duration, which starts when it is presented.
    clock.advance(3);
    EXPECT_EQ(shownTitle(), "(none)");
    hub().setListening(false);
    EXPECT_EQ(shownTitle(), "later");
}

TEST_F(HubAlertsTest, SetListeningOnRemovesThePresentedAlertForGood) {
    hub().show(alert("gone"));
    hub().setListening(true);
    EXPECT_EQ(hub().phase(), Phase::listen);
    EXPECT_FALSE(hub().alert());
    // An alert already on screen is not put back in the queue; only those shown during listening
    // wait for its end.
    hub().setListening(false);
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(HubAlertsTest, AlertsQueuedWhileListeningComeOnWhenListeningEndsInAnotherPhase) {
    hub().setListening(true);
    hub().show(alert("waited"));
    hub().open(true); // the panel opened during dictation
    // Listening ends while the phase is open, so the direct presentation is skipped and the alert
    // stays queued until collapse starts a pause for it.
    hub().setListening(false);
    EXPECT_EQ(hub().phase(), Phase::open);
    hub().collapse(); // back to compact with nothing on screen
    EXPECT_EQ(shownTitle(), "(none)");
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "waited");
}

TEST_F(HubAlertsTest, PointerOverTheIslandHoldsTheAlertAndLeavingRestartsItsTime) {
    hub().show(alert("held", 2));
    hub().hover(true);
    // Well past the two seconds, so the original end must not fire while the pointer is over the
    // island.
    clock.advance(5);
    EXPECT_EQ(shownTitle(), "held");
    hub().hover(false);
    clock.advance(1.999);
    EXPECT_EQ(shownTitle(), "held");
    clock.advance(0.001);
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(HubAlertsTest, LeavingEarlyPushesTheEndToAFullDurationFromThen) {
    hub().show(alert("moved", 2));
    clock.advance(1.5);
    hub().hover(true);
    hub().hover(false);
    // 1.5 + 1.9 = 3.4 s after showing: the first end at 2 s has been replaced by one at 3.5 s.
    clock.advance(1.9);
    EXPECT_EQ(shownTitle(), "moved");
    clock.advance(0.1);
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(HubAlertsTest, SayUsesTheAccentAndShortDefaults) {
    // Set here so that the expected tint does not depend on an accent left by another test.
    Accent::setColor(Color::hex("#112233"));
    hub().say("Copied");
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->symbol, "checkmark.circle.fill");
    EXPECT_EQ(hub().alert()->tint, Color::hex("#112233"));
    EXPECT_EQ(hub().alert()->detail, "");
    EXPECT_EQ(hub().alert()->duration, 3.5);
    EXPECT_TRUE(hub().alert()->actions.empty());
    EXPECT_FALSE(hub().alert()->sound);
}

TEST_F(HubAlertsTest, DismissWithNothingShownOnlyClearsAndLaysOut) {
    hub().dismissAlert();
    EXPECT_FALSE(hub().alert());
    // The layout callback runs even though there was no alert to remove.
    EXPECT_EQ(layouts, 1);
    clock.advance(1);
    EXPECT_FALSE(hub().alert());
}

TEST_F(HubAlertsTest, ButtonsRunTheirActionAndMayDismiss) {
    int runs = 0;
    IslandAlert a = alert("ask");
    a.actions.emplace_back("Later", false, [&] { ++runs; });
    a.actions.emplace_back("Do it", true, [&] {
        ++runs;
        // This action removes the alert that holds it while it is still running.
        hub().dismissAlert();
    });
    hub().show(a);
    hub().runAlertAction(0);
    EXPECT_EQ(shownTitle(), "ask");
    hub().runAlertAction(1);
    // The alert is gone by now and index 7 never named a button, so the call does nothing and the
    // count stays at 2.
    hub().runAlertAction(7);
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(hub().alert());
}

TEST_F(HubAlertsTest, QueueKeepsTwentyDroppingTheOldestPlainOneFirst) {
    hub().show(alert("on screen"));
    IslandAlert asking = alert("asks");
    asking.actions.emplace_back("OK", [] {});
    hub().show(asking);
    // With "asks" this makes 26 waiting alerts for 20 places, so six have to go. The question is
    // older than all of them but is passed over while a plain alert is left to drop.
    for (int i = 0; i < 25; ++i)
        hub().show(alert("plain " + std::to_string(i)));
    EXPECT_EQ(hub().queued(), Hub::queueLimit);
    // The one with a button survived; plain 0 to 5 made room.
    std::vector<std::string> seen;
    // One round more than the 20 queued alerts. Entry 0 is the question and entry k is plain 5 +
    // k, so entry 19 is plain 24 and the last round finds the queue empty.
    for (int i = 0; i < 21; ++i) {
        hub().dismissAlert();
        clock.advance(0.35);
        seen.push_back(shownTitle());
    }
    EXPECT_EQ(seen.front(), "asks");
    EXPECT_EQ(seen[1], "plain 6");
    EXPECT_EQ(seen[19], "plain 24");
}

TEST_F(HubAlertsTest, QueueFullOfQuestionsDropsTheOldest) {
    hub().show(alert("on screen"));
    // 21 questions for 20 places: with no plain alert to drop, q0 goes and q1 becomes the head.
    for (int i = 0; i < 21; ++i) {
        IslandAlert a = alert("q" + std::to_string(i));
        a.actions.emplace_back("OK", [] {});
        hub().show(a);
    }
    EXPECT_EQ(hub().queued(), Hub::queueLimit);
    hub().dismissAlert();
    clock.advance(0.35);
    EXPECT_EQ(shownTitle(), "q1");
}

TEST_F(HubAlertsTest, AlertShownWhileThePanelIsOpenRunsOutUnseen) {
    // Unlike a drop or listening, an open panel does not hold alerts back, so the two seconds run
    // as usual and collapse finds nothing to show.
    hub().open(true);
    hub().show(alert("unseen", 2));
    EXPECT_EQ(shownTitle(), "unseen") << "presented and timed, though the panel hides it";
    clock.advance(2);
    hub().collapse();
    EXPECT_FALSE(hub().alert());
}

} // namespace
