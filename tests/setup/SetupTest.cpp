// The walkthrough's rules as tables, and the model on a scripted desktop in virtual time: what
// each request asks, the flags it leaves, the settings pages it starts, the window and its timer.
#include "setup/Setup.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePermissionProbe.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

using platform::FakePermissionProbe;
using Status = platform::PermissionProbe::Status;
using namespace setup;

namespace {

// Exercises the walkthrough in two layers. The first tests call the pure rule functions with
// literal tables; the later ones drive a Setup model that the SetupModel fixture builds over a
// fake probe, a virtual clock and callbacks that record into fixture members. A model test scripts
// the probe's answers, lets the model look through refresh(), allow() or a clock tick, then reads
// back states, stored flags, recorded requests and started programs. Changing a probe value has no
// effect on the model until it looks again, so the order of those steps matters.
TEST(SetupRules, PermissionsByIdAndInOrder) {
    std::vector<std::string> ids;
    for (Perm p : allPerms)
        ids.emplace_back(text(p).id);
    // The order counts as well as the spelling: the permissions window stacks its rows in allPerms
    // order and names them after these ids.
    EXPECT_EQ(ids, (std::vector<std::string>{"accessibility", "screen", "mic", "speech", "apps", "folders"}));
    for (Perm p : allPerms)
        EXPECT_EQ(permFromId(text(p).id), p);
    // Near misses must fail: wrong case, a trailing space or newline, a longer word and the empty
    // string. The lookup is an exact match of the whole id.
    for (const char* other : {"", "Accessibility", "mic ", "microphone", "screen\n"})
        EXPECT_FALSE(permFromId(other)) << other;
    EXPECT_EQ(text(Perm::screen).title, "Screen & System Audio Recording");
    EXPECT_EQ(text(Perm::apps).symbol, "app.connected.to.app.below.fill");
}

TEST(SetupRules, RunningTargetsKeepTheListsOrder) {
    // The result follows the order of the target list, not of the input. Spotify comes out before
    // Brave although it was given after it, the repeated Brave appears once, and Nautilus is
    // dropped because it is no target.
    EXPECT_EQ(runningTargets(
                  {"org.gnome.Nautilus", "com.brave.Browser", "com.spotify.client", "com.brave.Browser"}),
              (std::vector<std::string>{"com.spotify.client", "com.brave.Browser"}));
    EXPECT_TRUE(runningTargets({}).empty());
}

struct AppsCase {
    const char* name;
    // One answer per running target. In these cases 0 is a grant, -1743 a refusal, and other
    // values count as undecided.
    std::vector<std::int32_t> codes;
    // Decides the outcome when there are no codes: nothing to ask yet is later, while nothing left
    // to ask after an earlier press is allowed.
    bool asked;
    State expected;
};

TEST(SetupRules, AppsStateFromTheTargetsAnswers) {
    // The rows fix a precedence: a refusal wins, then an undecided answer, then allowed. So {1,
    // -1743} is denied, although its first code alone would give missing.
    const AppsCase cases[] = {
        {"none running, never asked", {}, false, State::later},
        {"none running, asked before", {}, true, State::allowed},
        {"all granted", {0, 0}, false, State::allowed},
        {"one refused, one granted", {-1743, 0}, true, State::denied},
        {"one granted, one undecided", {0, 1}, true, State::missing},
        {"not found counts as undecided", {0, -600}, true, State::missing},
        {"refusal wins over undecided", {1, -1743}, false, State::denied},
    };
    for (const AppsCase& c : cases)
        EXPECT_EQ(appsState(c.codes, c.asked), c.expected) << c.name;
}

TEST(SetupRules, DoneOnlyWhenEveryPermissionIsAllowedOrLater) {
    States all;
    for (Perm p : allPerms)
        all[p] = State::allowed;
    // An empty map must not pass as done merely because it holds no bad entry; the model is in
    // this condition before its first refresh.
    EXPECT_FALSE(allDone({}));
    EXPECT_TRUE(allDone(all));
    all[Perm::apps] = State::later;
    EXPECT_TRUE(allDone(all));
    for (State bad : {State::missing, State::denied}) {
        States s = all;
        s[Perm::folders] = bad;
        EXPECT_FALSE(allDone(s)) << stateId(bad);
    }
    States partial = all;
    // A permission without an entry counts as not done, so the rule has to walk all permissions
    // and not just the entries present.
    partial.erase(Perm::speech);
    EXPECT_FALSE(allDone(partial));
}

TEST(SetupRules, StatusesAsStates) {
    EXPECT_EQ(stateOf(Status::authorized), State::allowed);
    EXPECT_EQ(stateOf(Status::notDetermined), State::missing);
    EXPECT_EQ(stateOf(Status::denied), State::denied);
    // What the desktop cannot offer becomes later and not denied, and allDone accepts later, so it
    // cannot block the walkthrough.
    EXPECT_EQ(stateOf(Status::unavailable), State::later);
}

struct FakeWindow final : setup::Setup::Window {
    bool shown = false;
    // Counted apart from shown, so that a second present() on a window already open can be
    // noticed.
    int presents = 0;
    void present() override {
        shown = true;
        ++presents;
    }
    void close() override { shown = false; }
    bool visible() const override { return shown; }
};

class SetupModel : public testing_support::HubFixture {
protected:
    FakePermissionProbe probe;
    // Stands in for the program search; a name without an entry is reported as not installed.
    std::map<std::string, std::string> installed; // program name to path
    // Every argv the model tried to start, failed attempts included.
    std::vector<std::vector<std::string>> started;
    bool startFails = false;
    int windowsMade = 0;
    // Not owned: the model receives the unique_ptr. It stays null until the factory has run, so
    // tests check that before using it.
    FakeWindow* window = nullptr;
    int relaunches = 0;
    // Declared last and so destroyed first, while the probe and the members its callbacks capture
    // are still alive.
    std::unique_ptr<setup::Setup> model;

    void SetUp() override {
        // The base fixture goes first because its clock, defaults, hub and context are handed to
        // the model below.
        HubFixture::SetUp();
        model = std::make_unique<setup::Setup>(
            setup::Setup::Deps{clock, defaults, probe, hub(), fakes.context,
                               [this](setup::Setup&) {
                                   ++windowsMade;
                                   auto w = std::make_unique<FakeWindow>();
                                   // The raw pointer is taken before ownership leaves with the
                                   // return.
                                   window = w.get();
                                   return w;
                               },
                               [this](const std::string& name) -> std::optional<std::string> {
                                   auto it = installed.find(name);
                                   if (it == installed.end()) return std::nullopt;
                                   return it->second;
                               },
                               [this](const std::vector<std::string>& argv) {
                                   // Recorded before the result is given, so a start that fails
                                   // still shows in the list.
                                   started.push_back(argv);
                                   return !startFails;
                               },
                               [this] { ++relaunches; }});
    }
    // Everything but `except` granted, nothing running, folders asked and readable.
    void grantAll() {
        probe.accessibilityValue = probe.micValue = probe.speechValue = Status::authorized;
        probe.screenValue = true;
        // Readable folders are not enough: without this flag the model reports them as missing.
        defaults.setBoolean(setup::Setup::askedFoldersKey, true);
    }
    // An unset key reads as false, so a check for false holds both for a cleared flag and for one
    // never written.
    bool flag(const char* key) { return defaults.boolean(key).value_or(false); }
};

TEST_F(SetupModel, BeforeTheFirstRefreshNothingIsKnown) {
    EXPECT_TRUE(model->states().empty());
    EXPECT_FALSE(model->allDone());
    // Missing is the fallback for a permission without an entry, which makes it look askable
    // before the first refresh.
    EXPECT_EQ(model->state(Perm::mic), State::missing);
}

TEST_F(SetupModel, AppsWithNothingRunningWaitAndDoNotHoldTheWalkthroughBack) {
    grantAll();
    model->refresh();
    EXPECT_EQ(model->state(Perm::apps), State::later);
    EXPECT_TRUE(model->allDone());
    // Once asked, an app that starts later answers for itself.
    model->allow(Perm::apps);
    EXPECT_TRUE(flag(setup::Setup::askedAppsKey));
    // Still no target is running; the asked flag alone moved the state from later to allowed, and
    // allow() updated it without a separate refresh.
    EXPECT_EQ(model->state(Perm::apps), State::allowed);
    probe.running = {"com.google.Chrome", "com.spotify.client"};
    probe.automationCodes = {{"com.spotify.client", 0}, {"com.google.Chrome", -1743}};
    model->refresh();
    EXPECT_EQ(model->state(Perm::apps), State::denied);
    // Any code other than a grant or a refusal is undecided, so the state returns to missing and
    // the next allow() asks again.
    probe.automationCodes["com.google.Chrome"] = 1;
    model->refresh();
    EXPECT_EQ(model->state(Perm::apps), State::missing);
    model->allow(Perm::apps);
    // Requests go out one per running target in list order: Spotify second to last and Chrome
    // last, although Chrome is first in probe.running.
    EXPECT_EQ(probe.requests.back(), "apps com.google.Chrome");
    EXPECT_EQ(probe.requests[probe.requests.size() - 2], "apps com.spotify.client");
}

TEST_F(SetupModel, TheFirstScreenRequestAsksAndLaterOnesOpenTheSettings) {
    probe.screenValue = false;
    model->refresh();
    EXPECT_EQ(model->state(Perm::screen), State::missing);
    EXPECT_FALSE(model->needsReopen());
    model->allow(Perm::screen);
    EXPECT_EQ(probe.requests, std::vector<std::string>{"screen"});
    EXPECT_TRUE(flag(setup::Setup::askedScreenKey));
    EXPECT_TRUE(model->needsReopen()); // before anything was granted
    // Reopening runs the relaunch callback and leaves the flipped flag clear, so the note is gone
    // after the next refresh even though access is still absent.
    model->reopen();
    EXPECT_EQ(relaunches, 1);
    EXPECT_FALSE(flag(setup::Setup::screenFlippedKey));
    model->refresh();
    EXPECT_FALSE(model->needsReopen());
    // The asked flag is set by now, so this press takes the settings path: no new probe request,
    // but the flipped flag is set and the note returns.
    model->allow(Perm::screen);
    EXPECT_EQ(probe.requests, std::vector<std::string>{"screen"}); // no second prompt
    EXPECT_TRUE(flag(setup::Setup::screenFlippedKey));
    EXPECT_TRUE(model->needsReopen());
    // Granted and seen by this process: no note.
    probe.screenValue = true;
    model->refresh();
    // The flipped flag was set just above; access that the probe can see overrides it.
    EXPECT_FALSE(model->needsReopen());
    EXPECT_EQ(model->state(Perm::screen), State::allowed);
}

TEST_F(SetupModel, FoldersAreMissingUntilAskedThenTheListingDecides) {
    model->refresh();
    // The fake's folders are readable already, as the allowed state after asking shows. Until the
    // asked flag is set the model reports missing all the same.
    EXPECT_EQ(model->state(Perm::folders), State::missing);
    model->allow(Perm::folders);
    EXPECT_EQ(probe.requests, std::vector<std::string>{"folders"});
    EXPECT_EQ(model->state(Perm::folders), State::allowed);
    probe.folders = false; // the user refused one of them
    model->refresh();
    EXPECT_EQ(model->state(Perm::folders), State::denied);
    // Refused: the settings, never another listing.
    model->allow(Perm::folders);
    EXPECT_EQ(probe.requests, std::vector<std::string>{"folders"});
    // Folders have no settings page, so the press ends in the how-to line.
    EXPECT_EQ(model->howTo(), "Tulo can't read your Downloads or Desktop folder.");
    probe.folders = true;
    model->refresh();
    EXPECT_EQ(model->howTo(), "");
}

TEST_F(SetupModel, AccessibilityAsksAndOpensItsPageWhenNotTrustedAfterwards) {
    installed = {{"gnome-control-center", "/usr/bin/gnome-control-center"}};
    model->refresh();
    // The request alone does not bring trust here, so the model has to open the settings page
    // after it.
    probe.trustedAfterRequest = false;
    model->allow(Perm::accessibility);
    EXPECT_EQ(probe.requests, std::vector<std::string>{"accessibility"});
    EXPECT_EQ(started,
              (std::vector<std::vector<std::string>>{{"/usr/bin/gnome-control-center", "universal-access"}}));
    // Switched on by the request itself: nothing else opens.
    probe.trustedAfterRequest = true;
    // The hook changes the probe during the request itself, so the look that follows inside
    // allow() already finds the permission granted.
    probe.onRequest = [this](const std::string&) { probe.accessibilityValue = Status::authorized; };
    model->allow(Perm::accessibility);
    // Still the single start from the first press.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(model->state(Perm::accessibility), State::allowed);
}

struct SettingsCase {
    const char* name;
    Perm perm;
    std::map<std::string, std::string> installed;
    bool startFails;
    // The attempts in the order they are made, including those that fail.
    std::vector<std::vector<std::string>> started;
    // Empty when a page was started or when there is nothing to tell the user.
    const char* howTo;
};

TEST_F(SetupModel, SettingsPagesByArgvElseOneHowToLine) {
    const std::string gcc = "/usr/bin/gnome-control-center", pav = "/usr/bin/pavucontrol";
    // Candidates are tried in a fixed order until one starts. With both installed, mic uses the
    // GNOME page and leaves pavucontrol alone; if starting fails, both are attempted and the
    // how-to line follows. A lookup result that is not an absolute path counts as not installed.
    const SettingsCase cases[] = {
        {"mic on GNOME",
         Perm::mic,
         {{"gnome-control-center", gcc}, {"pavucontrol", pav}},
         false,
         {{gcc, "sound"}},
         ""},
        {"mic with only pavucontrol", Perm::mic, {{"pavucontrol", pav}}, false, {{pav, "--tab=4"}}, ""},
        {"mic on KDE",
         Perm::mic,
         {{"systemsettings", "/usr/bin/systemsettings"}},
         false,
         {{"/usr/bin/systemsettings", "kcm_pulseaudio"}},
         ""},
        {"mic, nothing installed",
         Perm::mic,
         {},
         false,
         {},
         "Unmute your microphone in your sound settings."},
        {"a page that will not start tries the next",
         Perm::mic,
         {{"gnome-control-center", gcc}, {"pavucontrol", pav}},
         true,
         {{gcc, "sound"}, {pav, "--tab=4"}},
         "Unmute your microphone in your sound settings."},
        {"a program not found by absolute path is not run",
         Perm::mic,
         {{"pavucontrol", "pavucontrol"}},
         false,
         {},
         "Unmute your microphone in your sound settings."},
        {"accessibility, nothing installed",
         Perm::accessibility,
         {},
         false,
         {},
         "Tulo needs an X11 desktop with XTest and XInput."},
        {"speech has no page",
         Perm::speech,
         {{"gnome-control-center", gcc}},
         false,
         {},
         "Install pocketsphinx-en-us for on-device speech."},
        {"folders have no page",
         Perm::folders,
         {},
         false,
         {},
         "Tulo can't read your Downloads or Desktop folder."},
        {"the screen needs nothing here", Perm::screen, {}, false, {}, ""},
    };
    // The cases share one model, so the programs, the start result, the recorded starts and the
    // how-to line are all reset before each of them.
    for (const SettingsCase& c : cases) {
        installed = c.installed;
        startFails = c.startFails;
        started.clear();
        model->finish(); // clears the line
        model->openSettings(c.perm);
        EXPECT_EQ(started, c.started) << c.name;
        EXPECT_EQ(model->howTo(), c.howTo) << c.name;
    }
}

TEST_F(SetupModel, AllowEverythingAsksTheQuietOnesThenAccessibilityAndLeavesTheScreenForLater) {
    probe.screenValue = false;
    model->refresh();
    model->allowAll();
    // Accessibility comes after the quiet requests, and while it is missing the screen is held
    // back. Apps adds no request because no target is running.
    EXPECT_EQ(probe.requests, (std::vector<std::string>{"mic", "speech", "folders", "accessibility"}));
    EXPECT_FALSE(flag(setup::Setup::askedScreenKey));
    // Accessibility is no longer missing: the next press reaches the screen.
    probe.accessibilityValue = Status::authorized;
    // These requests change nothing in the fake by themselves, so the grants are scripted by hand
    // and picked up by the refresh.
    probe.micValue = probe.speechValue = Status::authorized;
    model->refresh();
    // Cleared so that the comparison sees the second press alone. Folders are not asked again,
    // since the first press already settled them.
    probe.requests.clear();
    model->allowAll();
    EXPECT_EQ(probe.requests, std::vector<std::string>{"screen"});
}

TEST_F(SetupModel, ShowIfNeededOpensOnlyWhenSomethingIsLeftAndNotDone) {
    grantAll();
    model->showIfNeeded();
    EXPECT_EQ(windowsMade, 0); // nothing left to ask
    probe.micValue = Status::notDetermined;
    // The microphone is undecided again, so the done flag is the one thing keeping the window
    // closed here.
    defaults.setBoolean(setup::Setup::doneKey, true);
    model->showIfNeeded();
    EXPECT_EQ(windowsMade, 0); // done before
    defaults.setBoolean(setup::Setup::doneKey, false);
    model->showIfNeeded();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->shown);
    // The menu opens it whatever the flag says.
    model->finish();
    // finish() has just set the done flag, which show() must ignore, unlike showIfNeeded().
    model->show();
    EXPECT_TRUE(window->shown);
}

TEST_F(SetupModel, TheWindowWaitsForTheDesktopsFirstAnswers) {
    probe.readyValue = false;
    // Looks stay unanswered until finishLooks(), so show() has to remember that a window is
    // wanted.
    probe.holdLooks = true;
    model->show();
    EXPECT_EQ(windowsMade, 0);
    // Set before the looks finish, so the window opens with this answer already in the model.
    probe.micValue = Status::authorized;
    probe.finishLooks();
    ASSERT_EQ(windowsMade, 1);
    EXPECT_EQ(model->state(Perm::mic), State::allowed);
}

TEST_F(SetupModel, OneWindowAndOneTimerThatRefreshesWhileTheWindowShows) {
    model->show();
    model->show();
    EXPECT_EQ(windowsMade, 1);
    EXPECT_EQ(window->presents, 2);
    EXPECT_TRUE(probe.watching);
    // Taken after both show() calls, so looks they cause themselves are not counted against the
    // tick.
    const int looks = probe.looks;
    clock.advance(1);
    // The timer ticks once a second. A second timer started by the second show() would make this
    // two looks.
    EXPECT_EQ(probe.looks, looks + 1); // one timer, not two
    // Granted elsewhere: the row follows within a second.
    probe.micValue = Status::authorized;
    clock.advance(1);
    EXPECT_EQ(model->state(Perm::mic), State::allowed);
    // Closed by the user: the next tick stops the timer and lets the sound server go.
    window->close();
    clock.advance(1);
    // The model is not told of the close; it notices at a tick that visible() is false. That is
    // why the clock has to advance first.
    EXPECT_FALSE(model->timerRunning());
    EXPECT_FALSE(probe.watching);
    const int after = probe.looks;
    // Five seconds would bring five more looks if the timer were still running.
    clock.advance(5);
    EXPECT_EQ(probe.looks, after);
}

TEST_F(SetupModel, FinishingMarksItDoneClosesAndCheersTheBuddy) {
    model->show();
    model->finish();
    EXPECT_TRUE(flag(setup::Setup::doneKey));
    EXPECT_FALSE(window->shown);
    // No clock step lies between finish() and this check: finishing stops the timer and the
    // watching at once, without waiting for a tick.
    EXPECT_FALSE(model->timerRunning());
    EXPECT_FALSE(probe.watching);
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_EQ(hub().flareKind(), HaloKind::spectrum);
    EXPECT_EQ(hub().flareAt(), clock.now());
    // Finishing also makes the context look at its trust again, since access may have been granted
    // during the walkthrough.
    EXPECT_NE(std::find(fakes.log.calls.begin(), fakes.log.calls.end(), "context.refreshTrust"),
              fakes.log.calls.end());
    // The happy mood has to last at least 2.9 virtual seconds; when it ends is not checked here.
    clock.advance(2.9);
    EXPECT_EQ(hub().mood(), Mood::happy);
}

} // namespace
