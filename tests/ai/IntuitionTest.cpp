// Smart mode on a hub of fakes and virtual time: each offer's conditions, cool-downs and buttons,
// the habits it keeps and the question it asks once.
#include "ai/Intuition.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePresence.h"
#include "shell/Workspace.h"
#include "shell/style/Look.h"
#include "support/TestEnv.h"

#include <QImage>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::Presence;
using testing_support::HubFixture;

namespace {

// A timer the tests steer: they set runningValue themselves, and start() notes the minutes without
// making it run.
struct TimerFocus final : services::Focus {
    bool runningValue = false;
    std::vector<int> started; // minutes, per start
    bool running() const override { return runningValue; }
    void start(int minutes, bool) override { started.push_back(minutes); }
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// A larger updatedSecondsAgo means an older desk. Left at 0, several desks share one date and the
// first in the list wins the guess.
Workspace desk(std::string id, std::string name, int updatedSecondsAgo = 0) {
    Workspace w;
    w.id = std::move(id);
    w.name = std::move(name);
    const base::WallTime base{std::chrono::seconds(1767603600)};
    w.createdAt = isodate::from(base - 24h);
    w.updatedAt = isodate::from(base - std::chrono::seconds(updatedSecondsAgo));
    return w;
}

// The first two are on the list of apps that get quick actions; the third is the id given to smart
// mode as the program itself.
const std::string slack = "com.tinyspeck.slackmacgap";
const std::string zoom = "us.zoom.xos";
const std::string own = "com.dorvent.tulo";

} // namespace

class IntuitionTest : public HubFixture {
protected:
    TimerFocus focus;
    // Both sources feed one away state, so a test can overlap sleep with a dark screen.
    platform::FakePresence sleepWake, screens;
    // Read through the function given in make(), so a test can change the list after smart mode
    // was built.
    std::vector<Workspace> desks;
    // The hook in make() stores smart mode's own callback here. Calling it plays the desktop
    // announcing a front app.
    ai::Intuition::Activation report;
    std::unique_ptr<ai::Intuition> smartPtr;

    void SetUp() override {
        HubFixture::SetUp();
        smartPtr = make();
        smart().start();
        // Three actions, one more than an offer shows. The first logs its run so that a tap can be
        // told from a mere dismissal.
        fakes.context.actionsValue = {{"a", "Mute", "mic", true, [this] { fakes.log.note("action a"); }},
                                      {"b", "Share", "rect", false, {}},
                                      {"c", "Third", "x", false, {}}};
    }
    // Builds on the fixture's hub and defaults, so a second object made here stands for the next
    // launch of the program.
    std::unique_ptr<ai::Intuition> make() {
        return std::make_unique<ai::Intuition>(
            ai::Intuition::Deps{clock,
                                defaults,
                                hub(),
                                fakes.context,
                                focus,
                                fakes.agents,
                                fakes.explainer,
                                fakes.desks,
                                fakes.recipes,
                                fakes.onAir,
                                [this] { return desks; },
                                [this](ai::Intuition::Activation a) { report = std::move(a); },
                                {&sleepWake, &screens},
                                own,
                                [] { return std::string("Europe/Berlin"); },
                                [] {
                                    return geo::Point{300, 200};
                                }});
    }
    ai::Intuition& smart() { return *smartPtr; }
    // Smart mode is off in a fresh fixture; tests of its offers call this first.
    void turnOn(bool on = true) {
        hub().update([on](TuloConfig& c) { c.intelligent = on; });
    }
    // `n` switches to different apps, `gap` seconds apart, the last to `last`.
    void switches(int n, double gap = 5, const std::string& last = "org.gnome.Terminal") {
        // Two ids take turns, because a repeat of the app already in front is no switch. The clock
        // stays put after the last one, so n switches span (n − 1) × gap seconds.
        for (int i = 0; i < n; ++i) {
            const bool final = i == n - 1;
            report(final ? last : "app." + std::to_string(i % 2), final ? "Last" : "App");
            if (!final) clock.advance(gap);
        }
    }
    std::string title() { return shownTitle(); }
    // Lists the titles in order and marks the primary one with a star; without an alert the list
    // is empty.
    std::vector<std::string> buttons() {
        std::vector<std::string> out;
        if (hub().alert())
            for (const AlertAction& a : hub().alert()->actions)
                out.push_back(a.title + (a.primary ? "*" : ""));
        return out;
    }
    void tap(const std::string& button) {
        ASSERT_TRUE(hub().alert());
        const auto& actions = hub().alert()->actions;
        // Returns as soon as the action has run. The action may dismiss the alert, and the
        // reference to its actions must not be used after that.
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].title == button) return hub().runAlertAction(int(i));
        FAIL() << "no button " << button;
    }
    // The extra second moves the same clock as the cool-downs and the switch window, so it counts
    // in the times of the tests.
    void clearAlert() {
        hub().dismissAlert();
        clock.advance(1);
    }
};

TEST_F(IntuitionTest, TenSwitchesWithinTwoMinutesOfferFocusOnce) {
    turnOn();
    // Nine switches span 8 × 13 = 104 s, and the tenth comes at 117 s, still inside the window of
    // 120 s.
    switches(9, 13);
    EXPECT_EQ(title(), "(none)") << "nine are not enough";
    clock.advance(13);
    report("org.mozilla.firefox", "Firefox");
    ASSERT_EQ(title(), "Jumping around a lot");
    EXPECT_EQ(hub().alert()->detail, "Want 25 minutes of focus? I'll hold the distractions.");
    EXPECT_EQ(hub().alert()->symbol, "scope");
    EXPECT_EQ(hub().alert()->duration, 7);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Not now", "Focus 25m*"}));
    EXPECT_EQ(hub().mood(), Mood::surprised);
    // An emptied window means that the eleventh switch cannot count on the ten already answered.
    EXPECT_EQ(smart().switchCount(), 0u) << "the switches start over";

    tap("Focus 25m");
    // The button starts the timer once, with the 25 minutes that the text promises.
    EXPECT_EQ(focus.started, std::vector<int>{25});
    EXPECT_EQ(title(), "(none)");
}

TEST_F(IntuitionTest, SwitchesSpreadOverMoreThanTwoMinutesOfferNothing) {
    turnOn();
    switches(10, 14); // the first is 126 s older than the tenth
    EXPECT_EQ(title(), "(none)");
    // The tenth pushed the first out of the window, so nine remain.
    EXPECT_EQ(smart().switchCount(), 9u);
}

TEST_F(IntuitionTest, TheProgramsOwnActivationsAndRepeatsOfOneAppNeverCount) {
    turnOn();
    for (int i = 0; i < 10; ++i) {
        // Calls activated() directly with the program's own id, as bringing up its window must not
        // look like restlessness.
        smart().activated(own, "Tulo");
        clock.advance(1);
    }
    // Another window of the same app is reported again by the desktop: still one switch.
    for (int i = 0; i < 10; ++i) {
        report("org.mozilla.firefox", "Firefox");
        clock.advance(1);
    }
    // The ten own activations add nothing and the ten reports of one app add one.
    EXPECT_EQ(smart().switchCount(), 1u);
    EXPECT_EQ(title(), "(none)");
}

TEST_F(IntuitionTest, WhileFocusRunsTheTenthSwitchPeeksInstead) {
    turnOn();
    focus.runningValue = true;
    // Ends on an app with quick actions. The focus offer is ruled out by the running timer, so the
    // tenth switch is free to peek.
    switches(10, 5, slack);
    EXPECT_EQ(title(), "(none)") << "the quick actions come 0.4 s later";
    clock.advance(0.4);
    EXPECT_EQ(title(), "Last");
    EXPECT_TRUE(focus.started.empty());
    // The cool-down was never asked: once focus ends, one more switch makes the offer.
    clearAlert();
    // The ten switches are still in the window, since no offer emptied it and less than two
    // minutes have passed. The next makes eleven.
    focus.runningValue = false;
    report("org.gnome.Terminal", "Terminal");
    EXPECT_EQ(title(), "Jumping around a lot");
}

TEST_F(IntuitionTest, AFurtherBurstWithinFortyMinutesOffersNoFocus) {
    turnOn();
    switches(10);
    ASSERT_EQ(title(), "Jumping around a lot");
    clearAlert();
    // Starts the second burst about a minute after the offer, with its ten switches all inside the
    // window but the cool-down still running.
    clock.advance(60);
    switches(10);
    EXPECT_EQ(title(), "(none)");
    EXPECT_EQ(smart().switchCount(), 10u) << "kept, since no offer emptied them";
    // This wait ends the cool-down and also empties the window, so ten new switches are needed.
    clock.advance(40 * 60);
    switches(10);
    EXPECT_EQ(title(), "Jumping around a lot");
}

TEST_F(IntuitionTest, QuickActionsOfAPeekAppOncePerCoolDown) {
    turnOn();
    report(slack, "Slack");
    // The offer waits 0.4 s after the activation; it is not there at the moment of the switch.
    clock.advance(0.4);
    ASSERT_EQ(title(), "Slack");
    EXPECT_EQ(hub().alert()->detail, "One tap from here.");
    EXPECT_EQ(hub().alert()->symbol, "hand.tap.fill");
    EXPECT_EQ(hub().alert()->duration, 3.2);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Mute*", "Share"})) << "the first two";
    // The action runs first and the alert goes after it, so both effects are checked.
    tap("Mute");
    EXPECT_EQ(fakes.log.count("action a"), 1);
    EXPECT_EQ(title(), "(none)") << "acted, then dismissed";

    clock.advance(60);
    // Another app has to come in between, or the second report of the same app would be ignored as
    // a repeat and prove nothing about the cool-down.
    report("com.apple.mail", "Mail");
    clock.advance(1);
    report(slack, "Slack");
    clock.advance(1);
    EXPECT_EQ(title(), "(none)") << "Slack again within 45 minutes; Mail never";
    // Leaves the app again so that its next report counts as a switch, this time with the 45
    // minutes over.
    report("com.apple.mail", "Mail");
    clock.advance(45 * 60);
    report(slack, "Slack");
    clock.advance(0.4);
    EXPECT_EQ(title(), "Slack");
}

TEST_F(IntuitionTest, QuickActionsAreReadWhenShownAndNoneShowNothing) {
    turnOn();
    report(zoom, "Zoom");
    // Emptied after the activation but before the delay ends. Actions read at the switch would
    // still produce an alert here.
    fakes.context.actionsValue.clear(); // the front app changed its mind within 0.4 s
    clock.advance(0.4);
    EXPECT_EQ(title(), "(none)");
}

TEST_F(IntuitionTest, WithTheIslandOpenAPeekAppUsesNoCoolDown) {
    turnOn();
    // An open island keeps the quick actions back. The offer after collapsing shows that this did
    // not start the 45 minutes.
    hub().open(true);
    report(zoom, "Zoom");
    clock.advance(1);
    EXPECT_EQ(title(), "(none)");
    hub().collapse();
    // Makes the next report a change of app; the earlier one is otherwise still in front.
    report("com.apple.mail", "Mail");
    report(zoom, "Zoom");
    clock.advance(0.4);
    EXPECT_EQ(title(), "Zoom");
}

TEST_F(IntuitionTest, OffNothingIsRecordedAndNothingOffered) {
    // Enough switches for a focus offer, ending on an app with quick actions, so either offer
    // would show if the setting were ignored.
    switches(10, 1, slack);
    clock.advance(1);
    EXPECT_EQ(smart().switchCount(), 0u);
    EXPECT_EQ(title(), "(none)");
    // A plain Python error that would be claimed with smart mode on. False leaves the copy to the
    // caller.
    EXPECT_FALSE(
        smart().copied("Traceback (most recent call last):\n  File \"x.py\", line 1\nNameError: name 'x'"));
    EXPECT_FALSE(smart().cameraOn());
    // The gate itself refuses while off, before any time is recorded. A recorded time would make
    // the same question fail right after turning on.
    EXPECT_FALSE(smart().may("thrash", 40));
    turnOn();
    EXPECT_TRUE(smart().may("thrash", 40)) << "the refusals used nothing up";
}

struct AwayCase {
    const char* name;
    double awayMinutes;
    bool offered;
};

// Adds the parameter to the normal fixture, so these cases share its hub, clock and helpers.
class IntuitionAway : public IntuitionTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(IntuitionAway, WakingOffersTheUsualDeskOnlyAfterFifteenMinutes) {
    turnOn();
    // Both desks carry the same date and there are no habits, so the earlier one is the guess.
    desks = {desk("D1", "Writing"), desk("D2", "Code")};
    // Reported before the wall clock moves, so that the time away is measured from here.
    sleepWake.report(Presence::Change::away);
    // Asleep, the monotonic clock stands still; only the wall clock moves on.
    clock.setWall(clock.now() + std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::duration<double>(GetParam().awayMinutes * 60)));
    sleepWake.report(Presence::Change::back);
    // Being back clears the away time in all three cases, whether or not an offer follows.
    EXPECT_FALSE(smart().awaySince());
    clock.advance(1.4);
    EXPECT_EQ(title(), "(none)");
    // Completes the delay of 1.5 s, after which an offer either shows or will not come.
    clock.advance(0.1);
    if (!GetParam().offered) {
        EXPECT_EQ(title(), "(none)");
        return;
    }
    ASSERT_EQ(title(), "Welcome back");
    EXPECT_EQ(hub().alert()->detail, "Pick up Writing where you left it?");
    EXPECT_EQ(hub().alert()->duration, 10);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Not now", "Resume Writing*"}));
    EXPECT_EQ(hub().mood(), Mood::happy);
    tap("Resume Writing");
    EXPECT_EQ(fakes.log.count("desks.restore"), 1);
}

// The limit is strict: exactly fifteen minutes offers nothing, so the time away has to be longer.
INSTANTIATE_TEST_SUITE_P(Cases, IntuitionAway,
                         ::testing::Values(AwayCase{"fourteenMinutes", 14, false},
                                           AwayCase{"exactlyFifteen", 15, false},
                                           AwayCase{"sixteenMinutes", 16, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IntuitionTest, WelcomeBackAtMostOnceAnHourAndTheFirstAwayTimeCounts) {
    turnOn();
    desks = {desk("D1", "Writing")};
    // The screen goes dark at 0 and comes back at 16 minutes, which is over the limit. Counted
    // from the sleep at 10 minutes it would be 6 and offer nothing.
    screens.report(Presence::Change::away);
    clock.advance(10 * 60);
    sleepWake.report(Presence::Change::away); // a second away keeps the first time
    clock.advance(6 * 60);
    screens.report(Presence::Change::back);
    sleepWake.report(Presence::Change::back); // already back: nothing
    clock.advance(1.5);
    ASSERT_EQ(title(), "Welcome back");
    clearAlert();

    // Long enough away for an offer, but the return comes about 21 minutes after the last one.
    sleepWake.report(Presence::Change::away);
    clock.advance(20 * 60);
    sleepWake.report(Presence::Change::back);
    clock.advance(2);
    EXPECT_EQ(title(), "(none)") << "within the hour";

    // 1.5 + 1 + 20 × 60 + 2 + 40 × 60 = 3604.5 s after the first return, just past the hour. The
    // refusal in between did not start it anew.
    sleepWake.report(Presence::Change::away);
    clock.advance(40 * 60);
    sleepWake.report(Presence::Change::back);
    clock.advance(1.5);
    EXPECT_EQ(title(), "Welcome back");
}

TEST_F(IntuitionTest, WithoutDesksComingBackUsesNoCoolDownAndOffStillClearsAway) {
    turnOn();
    sleepWake.report(Presence::Change::away);
    clock.advance(20 * 60);
    sleepWake.report(Presence::Change::back);
    clock.advance(2);
    EXPECT_EQ(title(), "(none)");
    // A yes here means that the return without desks left the gate alone. The question itself then
    // starts the cool-down.
    EXPECT_TRUE(smart().may("welcome", 60));

    turnOn(false);
    // Away and back are followed while smart mode is off too, so no stale away time is left for
    // when it is turned on.
    sleepWake.report(Presence::Change::away);
    ASSERT_TRUE(smart().awaySince());
    sleepWake.report(Presence::Change::back);
    EXPECT_FALSE(smart().awaySince());
}

TEST_F(IntuitionTest, ResumesCountByDeskAndLocalHourAlsoWhileOff) {
    // 09:00 UTC is 10:00 in Berlin.
    defaults.setText(intuition::habitsKey, "not data"); // of another type: read as empty
    smart().noteResume(desk("D1", "Writing"));
    smart().noteResume(desk("D1", "Writing"));
    // Moves the local hour from 10 to 11, so the next resume is counted under another key.
    clock.advance(3600);
    smart().noteResume(desk("D2", "Code"));
    const auto stored = defaults.data(intuition::habitsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(intuition::readHabits(*stored), (intuition::Habits{{"D1|10", 2}, {"D2|11", 1}}));

    // An array where a count belongs makes the stored habits read as empty, and the next resume
    // starts from nothing.
    defaults.setData(intuition::habitsKey, R"({"D1|10":[1]})");
    smart().noteResume(desk("D1", "Writing"));
    EXPECT_EQ(intuition::readHabits(*defaults.data(intuition::habitsKey)), (intuition::Habits{{"D1|11", 1}}))
        << "a malformed value is replaced";
}

TEST_F(IntuitionTest, GuessesTheDeskResumedAtThisHourBeforeTheNewest) {
    // The first desk is two hours older, so it can win by habit but not by date.
    desks = {desk("D1", "Writing", 7200), desk("D2", "Code", 0)};
    EXPECT_EQ(smart().guessDesk()->name, "Code") << "no habits: the newest";
    for (int i = 0; i < 3; ++i)
        smart().noteResume(desks[0]); // 10:xx in Berlin
    EXPECT_EQ(smart().guessDesk()->name, "Writing");
    // At 12 the habit of 10 is two hours off. Only neighbouring hours count, so the date decides
    // again.
    clock.advance(2 * 3600); // 12:xx
    EXPECT_EQ(smart().guessDesk()->name, "Code");
    desks.clear();
    EXPECT_FALSE(smart().guessDesk());
}

TEST_F(IntuitionTest, ACopiedErrorOffersTheFirstTwoServicesOnceInThreeMinutes) {
    turnOn();
    const std::string error = "main.cpp:12:5: error: expected ';' after expression";
    // Ordinary text is not claimed and leaves the cool-down unused, as the error straight after it
    // shows.
    EXPECT_FALSE(smart().copied("Lunch at noon?"));
    ASSERT_TRUE(smart().copied(error));
    ASSERT_EQ(title(), "That looks like an error");
    EXPECT_EQ(hub().alert()->detail, "Ask an AI what's wrong?");
    EXPECT_EQ(hub().alert()->symbol, "ladybug.fill");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Ask Claude*", "Ask ChatGPT"}));
    tap("Ask ChatGPT");
    // The log entry holds the service, the fixed question and the copied text, so a shortened or
    // altered prompt would not match.
    EXPECT_EQ(fakes.log.count(
                  "agents.ask chatgpt Help me fix this error. Explain the cause in a sentence, then the "
                  "fix.\n\n" +
                  error),
              1);
    EXPECT_EQ(title(), "(none)");

    // One second short of the three minutes. The refusal does not extend them, so the same error
    // is claimed a second later.
    clock.advance(3 * 60 - 1);
    EXPECT_FALSE(smart().copied(error)) << "the copy watcher answers this one";
    clock.advance(1);
    EXPECT_TRUE(smart().copied(error));

    clearAlert();
    // With the cool-down over, the empty list of services is left as the reason for the refusal.
    clock.advance(3 * 60);
    fakes.agents.rows.clear();
    EXPECT_FALSE(smart().copied(error)) << "no service shown";
}

TEST_F(IntuitionTest, ACopiedScreenshotOffersAnExplanationWhileTheIslandIsCompact) {
    turnOn();
    testing_support::ScratchDir dir;
    const std::string png = dir.file("shot.png");
    QImage(20, 10, QImage::Format_RGB32).save(QString::fromStdString(png));
    const std::string broken = dir.file("broken.png");
    // A file that exists but does not decode as a picture, to tell an unreadable image from an
    // absent one.
    testing_support::writeAll(broken, "not a picture");

    // With the island open the copy is passed over without using the cool-down; the same file is
    // offered right after collapsing.
    hub().open(true);
    smart().copiedImage(png);
    EXPECT_EQ(title(), "(none)");
    hub().collapse();
    smart().copiedImage(png);
    ASSERT_EQ(title(), "Screenshot copied");
    EXPECT_EQ(hub().alert()->detail, "Want Tulo to explain what's in it?");
    EXPECT_EQ(hub().alert()->image, png);
    EXPECT_EQ(hub().alert()->duration, 4);
    EXPECT_EQ(buttons(), std::vector<std::string>{"Explain*"});
    // The explanation gets the path of the copied file, the same one that the alert shows as its
    // picture.
    tap("Explain");
    EXPECT_EQ(fakes.log.count("explainer.explain " + png), 1);
    clock.advance(1);

    smart().copiedImage(png);
    EXPECT_EQ(title(), "(none)") << "within four minutes";
    // Counts on from the refused copy, so the four minutes since the offer are well over.
    clock.advance(4 * 60);
    smart().copiedImage(broken);
    ASSERT_EQ(title(), "Screenshot copied");
    // An unreadable file still gets the offer, just without a picture in it.
    EXPECT_FALSE(hub().alert()->image) << "no picture when it cannot be read";
}

TEST_F(IntuitionTest, ACameraOffersTheFirstMeetingRecipe) {
    turnOn();
    hub().update([](TuloConfig& c) {
        // Two recipes match, and the first in the list is taken. Its capitals show that case does
        // not matter.
        c.recipes.clear();
        c.recipes.push_back(Recipe{"r1", "Deep work", "bolt", {}});
        c.recipes.push_back(Recipe{"r2", "Team MEETING", "video", {}});
        c.recipes.push_back(Recipe{"r3", "Other meeting", "video", {}});
    });
    ASSERT_TRUE(smart().cameraOn());
    ASSERT_EQ(title(), "Looks like a call");
    EXPECT_EQ(hub().alert()->detail, "Run Team MEETING? (Steps of Team MEETING)");
    EXPECT_EQ(hub().alert()->tint, Look::red());
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Mute mic", "Run Team MEETING*"}));
    // The other button mutes the microphone instead of running the recipe, and it closes the alert
    // as well.
    tap("Mute mic");
    EXPECT_EQ(fakes.log.count("onAir.toggleMute"), 1);
    EXPECT_EQ(title(), "(none)");

    // 29 minutes are refused and 30 are enough, so the limit itself already allows.
    clock.advance(29 * 60);
    EXPECT_FALSE(smart().cameraOn());
    clock.advance(60);
    ASSERT_TRUE(smart().cameraOn());
    tap("Run Team MEETING");
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"Team MEETING"});

    clearAlert();
    clock.advance(30 * 60);
    // Leaves "Deep work" alone. The cool-down has passed, so a false here comes from having no
    // recipe that fits.
    hub().update([](TuloConfig& c) { c.recipes.resize(1); });
    EXPECT_FALSE(smart().cameraOn()) << "no meeting recipe";
    // No time passes before the next look, which would fail if the one without a recipe had
    // started the 30 minutes.
    hub().update([](TuloConfig& c) { c.recipes.push_back(Recipe{"r4", "meeting", "video", {}}); });
    EXPECT_TRUE(smart().cameraOn()) << "and the look above used up no cool-down";
}

TEST_F(IntuitionTest, TheQuestionIsAskedOnceEverWhateverTheSetting) {
    // Asked while smart mode is still off, since turning it on is what the question offers.
    smart().askOnce();
    ASSERT_EQ(title(), "Want Tulo to keep an eye out?");
    EXPECT_EQ(hub().alert()->detail,
              "Smart mode guesses what you're doing and offers the next step. All on this Mac.");
    EXPECT_EQ(hub().alert()->symbol, "eye.fill");
    EXPECT_EQ(hub().alert()->duration, 30);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Not now", "Turn on*"}));
    // Turned off first, so that the checks below can see the button switch on both settings.
    hub().update([](TuloConfig& c) { c.buddy = false; });
    tap("Turn on");
    EXPECT_TRUE(hub().config().intelligent);
    EXPECT_TRUE(hub().config().buddy);
    EXPECT_EQ(hub().mood(), Mood::happy);
    clock.advance(1);

    // The setting is on by now, and the question has been put once: either way this object must
    // stay quiet.
    smart().askOnce();
    EXPECT_EQ(title(), "(none)");
    // The next launch reads the same defaults.
    smartPtr = make();
    smart().askOnce();
    EXPECT_EQ(title(), "(none)");
}
