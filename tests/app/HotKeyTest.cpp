// Global hot keys on the fake desktop keys and virtual time: registering, replacing and refusing
// keys, and what the app's table does on each press.
#include "app/AppDelegate.h"
#include "app/HotKeyCenter.h"
#include "base/Log.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeGlobalKeys.h"
#include "shell/Recipe.h"

#include <string>
#include <vector>

using platform::GlobalKeys;
using testing_support::HubFixture;

namespace {

// Presses are made on a fake key grabber, which only queues the handler; it runs when the manual
// clock's runDue() is called. HotKeyCenterTest registers keys straight with a HotKeyCenter and
// reads refusals from the lines collected here. HotKeyTableTest starts a whole AppDelegate on the
// same kind of fake, so its presses go through the app's own table to the fake services and the
// hub.
std::vector<std::string> logged;
// The sink is a plain function without state of its own, so the lines go to a file-wide vector,
// copied because a string_view does not own its text.
void collect(std::string_view line) {
    logged.emplace_back(line);
}

constexpr std::uint32_t ctrlAlt = GlobalKeys::control | GlobalKeys::alt;
// The character's code stands for the key: key('x') is {120, control | alt}.
GlobalKeys::Key key(char c) {
    return {static_cast<std::uint32_t>(c), ctrlAlt};
}

class HotKeyCenterTest : public ::testing::Test {
protected:
    base::ManualScheduler clock;
    platform::FakeGlobalKeys keys;
    // Declared after the clock and the keys because it is built from them, and so it is also
    // destroyed before them.
    HotKeyCenter center{keys, clock};
    void SetUp() override {
        logged.clear();
        base::setLogSink(collect);
    }
    void TearDown() override { base::setLogSink(nullptr); }
};

TEST_F(HotKeyCenterTest, ThePressRunsItsHandlerOnALaterTurn) {
    int runs = 0;
    center.registerKey(HotKeyID::toggle, KeyCode::space, HotKeyCenter::ctrlOpt, [&] { ++runs; });
    ASSERT_EQ(keys.grabbed.at(HotKeyID::toggle), key(' '));
    keys.press(key(' '));
    EXPECT_EQ(runs, 0);
    clock.runDue();
    EXPECT_EQ(runs, 1);
    // other modifiers are another key
    keys.press({' ', GlobalKeys::control});
    clock.runDue();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(logged.empty());
}

TEST_F(HotKeyCenterTest, TheSameIdAgainReplacesTheKeyAndTheHandler) {
    std::vector<std::string> ran;
    center.registerKey(HotKeyID::mute, KeyCode::x, HotKeyCenter::ctrlOpt, [&] { ran.push_back("old"); });
    center.registerKey(HotKeyID::mute, KeyCode::z, HotKeyCenter::ctrlOpt, [&] { ran.push_back("new"); });
    // Had the center kept the first key, "old" would come before "new" in the list.
    keys.press(key('x'));
    keys.press(key('z'));
    clock.runDue();
    EXPECT_EQ(ran, std::vector<std::string>{"new"});
    EXPECT_EQ(keys.grabbed.size(), 1u);
}

TEST_F(HotKeyCenterTest, ARefusalLogsOneLineAndLeavesNoHandlerNorTheEarlierKey) {
    int runs = 0;
    center.registerKey(HotKeyID::mute, KeyCode::f, HotKeyCenter::ctrlOpt, [&] { ++runs; });
    // From here the fake refuses Ctrl+Alt+X, as if another client had it. The id already holds F,
    // and the refused change must give that key up too.
    keys.held = {key('x')};
    center.registerKey(HotKeyID::mute, KeyCode::x, HotKeyCenter::ctrlOpt, [&] { ++runs; });
    EXPECT_FALSE(center.isRegistered(HotKeyID::mute));
    EXPECT_TRUE(keys.grabbed.empty());
    keys.press(key('f'));
    keys.press(key('x'));
    clock.runDue();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(logged, std::vector<std::string>{"could not register hotkey 2 (status 10)"});

    // a key code outside the table cannot be named at all
    logged.clear();
    center.registerKey(HotKeyID::ask, 200, HotKeyCenter::ctrlOpt, [&] { ++runs; });
    EXPECT_FALSE(center.isRegistered(HotKeyID::ask));
    // Status -50 tells a key that cannot be named from status 10, a key that is held elsewhere.
    EXPECT_EQ(logged, std::vector<std::string>{"could not register hotkey 10 (status -50)"});
}

TEST_F(HotKeyCenterTest, APressQueuedBeforeTheCenterWentRunsNothing) {
    int runs = 0;
    {
        // The inner scope destroys this center while its press is still queued on the clock, which
        // outlives it. The queued turn must then do nothing, so runs stays 0.
        HotKeyCenter shortLived(keys, clock);
        shortLived.registerKey(HotKeyID::toggle, KeyCode::space, HotKeyCenter::ctrlOpt, [&] { ++runs; });
        keys.press(key(' '));
    }
    clock.runDue();
    EXPECT_EQ(runs, 0);
}

// A focus timer whose state the test sets, recording the length it is started with.
struct RecordingFocus final : services::Focus {
    testing_support::CallLog& log;
    bool runningValue = false;
    explicit RecordingFocus(testing_support::CallLog& l) : log(l) {}
    bool running() const override { return runningValue; }
    bool isBreak() const { return false; }
    bool paused() const { return false; }
    double remainingFraction() const { return 0; }
    void start(int minutes, bool rest) override {
        // The note carries the arguments: start(40, false) gives "focus.start 40", and a break
        // adds " rest".
        log.note("focus.start " + std::to_string(minutes) + (rest ? " rest" : ""));
    }
    void end() override { log.note("focus.end"); }
    void togglePause() override { log.note("focus.togglePause"); }
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

class HotKeyTableTest : public HubFixture {
protected:
    platform::FakeGlobalKeys keys;
    RecordingFocus focus{fakes.log};
    std::unique_ptr<services::Neighbours> neighbours;
    // Declared last so that it is destroyed first, while the services and keys it was given still
    // exist.
    std::unique_ptr<AppDelegate> delegate;

    void SetUp() override {
        HubFixture::SetUp();
        const services::Neighbours& f = fakes.neighbours;
        // The members are filled by position, so this list must keep the order of the fields in
        // Neighbours. All come from the fixture's fakes but focus, which is the recording one.
        neighbours = std::make_unique<services::Neighbours>(services::Neighbours{
            f.shell, f.context, f.keys,     f.desks,     f.recipes, f.decodeWatch, f.clips,  f.capture,
            f.lens,  f.watch,   f.arrivals, f.intuition, f.agents,  f.explainer,   f.claude, f.dictation,
            f.buddy, focus,     f.crew,     f.onAir,     f.awake,   f.music});
        // The empty braces leave the sixth part at its default so that the fake keys can be given
        // as the seventh.
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Parts{hub(), engine, *neighbours, clock, defaults, {}, &keys});
        delegate->applicationDidFinishLaunching(false);
        // Drops the calls noted during start-up, so a test sees just those its own presses cause.
        fakes.log.calls.clear();
    }
    void press(char c) {
        keys.press(key(c));
        clock.runDue();
    }
    static Recipe recipe(std::string name) {
        Recipe r;
        // The id is copied before the name is moved; the other way round it would be read from a
        // moved-from string.
        r.id = name;
        r.name = std::move(name);
        return r;
    }
};

TEST_F(HotKeyTableTest, EveryKeyOfTheTableIsGrabbedButEscape) {
    const std::vector<std::pair<std::uint32_t, char>> table = {
        {1, ' '},  {2, 'x'},  {4, 'f'},  {5, 'z'},  {6, 'c'},  {7, 'r'},  {8, 'j'},
        {10, 'a'}, {11, 'e'}, {12, 'p'}, {21, '1'}, {22, '2'}, {23, '3'}, {24, '4'},
    };
    // The size is checked as well as the entries, so a key grabbed beyond these fourteen fails
    // too. Ids 21 to 24 are the four recipe places.
    ASSERT_EQ(keys.grabbed.size(), table.size());
    for (const auto& [id, c] : table)
        EXPECT_EQ(keys.grabbed.at(id), key(c)) << id;
    EXPECT_EQ(keys.grabbed.count(HotKeyID::escape), 0u);
}

TEST_F(HotKeyTableTest, TheKeysReachTheirServices) {
    const std::vector<std::pair<char, std::string>> cases = {
        {'x', "onAir.toggleMute"},          {'z', "desks.freezePrompt"},   {'c', "capture.captureNow"},
        {'j', "dictation.toggleHandsFree"}, {'a', "agents.askAboutFront"}, {'e', "explainer.start"},
    };
    for (const auto& [c, call] : cases) {
        fakes.log.calls.clear();
        press(c);
        // Comparing the whole list also proves that the press called no other service that notes
        // its calls.
        EXPECT_EQ(fakes.log.calls, std::vector<std::string>{call}) << c;
    }
    press(' ');
    EXPECT_EQ(hub().phase(), Phase::open);
    press(' ');
    EXPECT_EQ(hub().phase(), Phase::compact);
    press('r');
    EXPECT_EQ(hub().phase(), Phase::recipes);
}

TEST_F(HotKeyTableTest, RecipeKeysRunWhatIsAtTheirPlaceAtThePress) {
    hub().update([](TuloConfig& c) { c.recipes = {recipe("one"), recipe("two"), recipe("three")}; });
    // There are three recipes, so the fourth place is empty and its key does nothing. After the
    // update below the same key runs "four", with no new registration by the test.
    press('4');
    EXPECT_TRUE(fakes.recipes.ran.empty());
    press('3');
    hub().update([](TuloConfig& c) {
        c.recipes = {recipe("new"), recipe("two"), recipe("three"), recipe("four")};
    });
    press('1');
    press('4');
    EXPECT_EQ(fakes.recipes.ran, (std::vector<std::string>{"three", "new", "four"}));
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(HotKeyTableTest, PTogglesTheTrayAndFPausesARunningFocus) {
    press('p');
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(hub().tab(), Tab::tray);
    press('p');
    EXPECT_EQ(hub().phase(), Phase::compact);
    // With the panel open on another tab, P switches to the tray; it closes the panel only when
    // the tray already shows.
    hub().open(true, Tab::now);
    press('p');
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(hub().tab(), Tab::tray);

    fakes.log.calls.clear();
    hub().update([](TuloConfig& c) { c.focusMinutes = 40; });
    // Cleared again so that calls caused by the config change itself are not counted.
    fakes.log.calls.clear();
    press('f');
    // RecordingFocus does not change this on start(), so the test sets it to make the second press
    // find a running timer.
    focus.runningValue = true;
    press('f');
    EXPECT_EQ(fakes.log.calls, (std::vector<std::string>{"focus.start 40", "focus.togglePause"}));
}

} // namespace
