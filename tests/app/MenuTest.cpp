// The tray menu as data (rows, hints, checks, the live submenus) and what its rows do, on fakes
// and virtual time.
#include "app/MenuActions.h"
#include "app/MenuModel.h"
#include "island/HubFixture.h"
#include "shell/Recipe.h"
#include "shell/TuloConfig.h"
#include "shell/Workspace.h"
#include "shell/style/Look.h"

#include <algorithm>
#include <string>
#include <vector>

using testing_support::HubFixture;

namespace {

// Checks the tray menu in two halves: menu::build turns a MenuState into a tree of MenuItem
// values, and MenuActions::run acts on one such item by its action, payload and tag. The model
// tests compare the built tree with expected lists. The action tests make bare rows by hand and
// read the outcome from the hub, the defaults, the fakes' call log and the vectors that the
// fixture's lambdas fill. Some rows act only after MenuActions::laterDelay, so a test has to
// advance the virtual clock before their effect can be seen.
Recipe recipe(std::string name) {
    Recipe r;
    r.id = name;
    r.name = std::move(name);
    r.symbol = "bolt";
    return r;
}

// Returns a reference into the given tree, so the tree has to outlive its use. A missing title
// fails the test but still yields an empty item, which lets the caller go on without a null check.
const MenuItem& submenu(const std::vector<MenuItem>& items, const std::string& title) {
    for (const MenuItem& m : items)
        if (m.kind == MenuItem::Kind::submenu && m.title == title) return m;
    // Static because a reference to it leaves the function.
    static const MenuItem none;
    ADD_FAILURE() << "no submenu " << title;
    return none;
}

// Lists one level only, with "-" for a separator so that the expected lists can pin where the
// groups split. Children are not visited.
std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& m : items)
        out.push_back(m.kind == MenuItem::Kind::separator ? "-" : m.title);
    return out;
}

// Gives the payloads of the checked rows rather than their titles, since the payload is the value
// a row stands for. Like titles(), it stays on one level.
std::vector<std::string> checked(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& m : items)
        if (m.checked) out.push_back(m.payload);
    return out;
}

TEST(MenuModelTest, TheTreeHasItsRowsInOrderWithTheirKeys) {
    const std::vector<MenuItem> items = menu::build(MenuState{});
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Open Tulo",
                                                       "Change your buddy…",
                                                       "Permissions…",
                                                       "Dictate (or hold Fn)",
                                                       "Ask an AI about this",
                                                       "Explain something on screen",
                                                       "Explain with",
                                                       "Capture this",
                                                       "Recently copied",
                                                       "Freeze this desk…",
                                                       "Resume a desk",
                                                       "Crew",
                                                       "Run a recipe",
                                                       "-",
                                                       "Start focus",
                                                       "Mute mic everywhere",
                                                       "-",
                                                       "Where Tulo sits",
                                                       "Settings",
                                                       "ElevenLabs key for dictation…",
                                                       "Open Tulo Studio…",
                                                       "Paste setup from Studio",
                                                       "Open at login",
                                                       "Install the tulo command…",
                                                       "Check for updates…",
                                                       "-",
                                                       "Quit Tulo"}));
    // Collects the keys in row order, skipping rows without one. The " cmd" suffix marks a row
    // whose key goes with the command modifier, so "Q cmd" differs from a bare "Q".
    std::vector<std::string> keys;
    for (const MenuItem& m : items)
        if (!m.key.empty()) keys.push_back(m.key + (m.commandKey ? " cmd" : ""));
    EXPECT_EQ(keys, (std::vector<std::string>{"Space", "J", "A", "E", "C", "P", "Z", "F", "X", "Q cmd"}));
    const MenuItem& settings = submenu(items, "Settings");
    // Has to stop the test on a mismatch, because a fixed position in this list is read next.
    ASSERT_EQ(settings.children.size(), 14u);
    EXPECT_EQ(settings.children[3].title, "Sharper dictation (ElevenLabs)");
    EXPECT_EQ(titles(submenu(items, "Where Tulo sits").children).back(), "Adjust fit to my Dynamic Island…");
    EXPECT_EQ(titles(submenu(items, "Explain with").children).back(), "Use a Claude API key…");
}

TEST(MenuModelTest, ChecksFollowTheSettingsTheChoiceAndTheLoginEntry) {
    struct Case {
        const char* name;
        std::optional<std::string> brain;
        std::string placement;
        std::vector<std::string> brains;
        std::vector<std::string> placements;
    };
    // A missing choice checks "auto", but an unknown one must not fall back to it: "gemini" and
    // "left" leave their lists with no check at all.
    const Case cases[] = {
        {"no back-end stored: best available", std::nullopt, "auto", {"auto"}, {"auto"}},
        {"a stored back-end", "codex", "below", {"codex"}, {"below"}},
        {"values outside the tables check nothing", "gemini", "left", {}, {}},
    };
    for (const Case& c : cases) {
        MenuState s;
        s.explainWith = c.brain;
        s.config.placement = c.placement;
        const auto items = menu::build(s);
        EXPECT_EQ(checked(submenu(items, "Explain with").children), c.brains) << c.name;
        EXPECT_EQ(checked(submenu(items, "Where Tulo sits").children), c.placements) << c.name;
    }
    MenuState s;
    s.config.decode = false;
    s.config.intelligent = true;
    s.openAtLogin = true;
    s.focusRunning = true;
    const auto items = menu::build(s);
    // The rows are picked by position, so a switch added or moved in the Settings list shifts the
    // indexes below. Row 1 follows intelligent and row 9 follows decode, set to opposite values
    // here so that a mix-up shows.
    const auto& switches = submenu(items, "Settings").children;
    EXPECT_TRUE(switches[1].checked);  // smart mode
    EXPECT_FALSE(switches[9].checked); // answer what I copy
    EXPECT_TRUE(menu::find(items, "toggleLogin")->checked);
    // The action name stays startFocus while focus runs; only the title changes, so a lookup by
    // action works in both states.
    EXPECT_EQ(menu::find(items, "startFocus")->title, "Stop focus");
}

TEST(MenuModelTest, RecipesDesksAndCrewsAreFilledFromTheLiveState) {
    MenuState s;
    // Drops the default recipes so that the positions and the count below come from this test
    // alone.
    s.config.recipes.clear();
    for (const char* n : {"a", "b", "c", "d", "e", "f"})
        s.config.recipes.push_back(recipe(n));
    auto items = menu::build(s);
    const auto& recipes = submenu(items, "Run a recipe").children;
    ASSERT_EQ(recipes.size(), 6u);
    // The tag is the recipe's position in the settings, which is what runRecipe takes. Only the
    // first four get a number key: position 3 shows "4", position 4 shows none.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(recipes[i].tag, i);
        EXPECT_EQ(recipes[i].key, i < 4 ? std::to_string(i + 1) : "");
        EXPECT_EQ(recipes[i].symbol, "bolt");
    }
    const auto& desks = submenu(items, "Resume a desk").children;
    // With no desks the submenu holds one disabled row as a hint instead of being empty.
    ASSERT_EQ(desks.size(), 1u);
    EXPECT_EQ(desks[0].title, "No desks yet (⌃⌥Z freezes one)");
    EXPECT_FALSE(desks[0].enabled);
    EXPECT_EQ(titles(submenu(items, "Crew").children),
              (std::vector<std::string>{"Make a crew…", "Join a crew…"}));

    s.desks = {{"d1", "Work"}, {"d2", "Home"}};
    s.crewCodes = {"ABC123", "ZZZ999"};
    // Only one of the two crews has a board. The other has no name to show, so its heading falls
    // back to the code on both sides: "ABC123 · ABC123".
    s.boards = {{"ZZZ999", "Night owls"}};
    // Rebuilding replaces the tree, so the references to recipes and desks taken above must not be
    // used after this.
    items = menu::build(s);
    EXPECT_EQ(titles(submenu(items, "Resume a desk").children), (std::vector<std::string>{"Work", "Home"}));
    // The lookup reaches into submenus, and the payload tells rows with the same action apart: d2
    // gives Home, not Work.
    EXPECT_EQ(menu::find(items, "resumeDesk", "d2")->title, "Home");
    const auto& crew = submenu(items, "Crew").children;
    EXPECT_EQ(titles(crew),
              (std::vector<std::string>{"Make a crew…", "Join a crew…", "-", "ABC123 · ABC123", "Copy invite",
                                        "Leave", "-", "Night owls · ZZZ999", "Copy invite", "Leave"}));
    // Row 3 is the first crew's heading, there to be read and not chosen.
    EXPECT_FALSE(crew[3].enabled);
    // Row 9 is the second crew's Leave. Both Leave rows look alike, so the code in the payload is
    // what says which crew is meant.
    EXPECT_EQ(crew[9].payload, "ZZZ999");
    // The row for the name appears only once a name is set; the full list above, built without
    // one, ends at Leave.
    s.crewName = "Ana";
    EXPECT_EQ(titles(submenu(menu::build(s), "Crew").children).back(), "Your name on the leaderboard…");
}

// Runs MenuActions against the hub and the fakes, with lambdas in place of what the application
// would supply. The lambdas read the members when called, so a test can change secrets, pasteboard
// or loginWorks between two rows without building the object again.
class MenuActionsTest : public HubFixture {
protected:
    std::vector<std::string> secrets; // accounts that hold a key
    std::optional<std::string> pasteboard;
    std::vector<std::string> copied;
    bool loginOnValue = false;
    bool loginWorks = true;
    // Application-level hooks in the order they ran, kept apart from the fakes' log, which holds
    // the calls to the neighbours.
    std::vector<std::string> calls;
    // Declared last so that it is destroyed first, while the members its lambdas use still exist.
    std::unique_ptr<MenuActions> actions;

    void SetUp() override {
        HubFixture::SetUp();
        // The dependencies are filled by position. Several of the hooks take nothing and return
        // nothing, so two swapped ones would still compile and only the recorded names would tell.
        actions = std::make_unique<MenuActions>(MenuActions::Deps{
            hub(), fakes.neighbours, clock, defaults,
            [this](const std::string& account, std::function<void(bool)> answer) {
                // Answers before returning, so a row that asks for a key has its result by the
                // time run() comes back.
                answer(std::find(secrets.begin(), secrets.end(), account) != secrets.end());
            },
            [this] { return pasteboard; }, [this](const std::string& t) { copied.push_back(t); },
            [this] { return loginOnValue; },
            [this](bool on) {
                // A refused change leaves loginOnValue alone, just as a failed write leaves the
                // real entry.
                if (!loginWorks) return false;
                loginOnValue = on;
                return true;
            },
            [] { return std::string("install line"); }, [this] { calls.push_back("permissions"); },
            [this] { calls.push_back("updates"); }, [this] { calls.push_back("studio"); },
            [this] { calls.push_back("fit"); }, [this] { calls.push_back("quit"); },
            [](const std::string& id) {
                std::optional<Workspace> w;
                // Only d1 exists; any other identifier acts as a desk deleted since the menu was
                // built.
                if (id == "d1") {
                    w.emplace();
                    w->id = id;
                }
                return w;
            }});
        // Forgets what setting up the fixture logged, so that a test sees only the calls of its
        // own rows.
        fakes.log.calls.clear();
    }
    MenuItem row(std::string action, std::string payload = {}, int tag = -1) {
        MenuItem m;
        m.action = std::move(action);
        m.payload = std::move(payload);
        m.tag = tag;
        return m;
    }
};

TEST_F(MenuActionsTest, LaterRowsWaitAQuarterSecondAndTheOthersActAtOnce) {
    struct Case {
        const char* action;
        const char* call;
        bool later;
    };
    const Case cases[] = {
        {"renameBuddy", "buddy.namePrompt", true},
        {"dictate", "dictation.toggleHandsFree", true},
        {"ask", "agents.askAboutFront", true},
        {"explain", "explainer.start", true},
        {"capture", "capture.captureNow", true},
        {"freeze", "desks.freezePrompt", true},
        {"crewCreate", "crew.create", true},
        {"crewJoin", "crew.join", true},
        {"crewName", "crew.rename", true},
        {"brainKey", "claude.keyPrompt", true},
        {"setScribeKey", "dictation.setKeyPrompt", true},
        {"toggleMute", "onAir.toggleMute", false},
        {"crewLeave", "crew.leave", false},
    };
    for (const Case& c : cases) {
        fakes.log.calls.clear();
        actions->run(row(c.action, "ABC123"));
        if (c.later) {
            EXPECT_TRUE(fakes.log.calls.empty()) << c.action;
            // Stops a hundredth short of the delay and then steps onto it, so a delay that is too
            // short or too long fails.
            clock.advance(MenuActions::laterDelay - 0.01);
            EXPECT_TRUE(fakes.log.calls.empty()) << c.action;
            clock.advance(0.01);
        }
        // the hub's own tick may log too: only this row's call counts
        const auto hit = std::find_if(fakes.log.calls.begin(), fakes.log.calls.end(),
                                      [&](const std::string& call) { return call.rfind(c.call, 0) == 0; });
        // The match is on the start of the logged text, so a call may carry arguments after its
        // name.
        EXPECT_NE(hit, fakes.log.calls.end()) << c.action;
    }
    actions->run(row("openIsland"));
    // Opening the island is a delayed row too, so the phase must not have changed yet.
    EXPECT_EQ(hub().phase(), Phase::compact);
    clock.advance(MenuActions::laterDelay);
    EXPECT_EQ(hub().phase(), Phase::open);
    // These two are chosen first but wait, while the next three act at once. That is why
    // "permissions" and "fit" come last in the final list.
    for (const char* a : {"permissions", "adjustFit"})
        actions->run(row(a));
    for (const char* a : {"openStudio", "checkUpdates", "quit"})
        actions->run(row(a));
    EXPECT_EQ(calls, (std::vector<std::string>{"studio", "updates", "quit"}));
    clock.advance(MenuActions::laterDelay);
    EXPECT_EQ(calls, (std::vector<std::string>{"studio", "updates", "quit", "permissions", "fit"}));
}

TEST_F(MenuActionsTest, ARecipeRunsFromTheListAsItWasChosenAndADeletedDeskDoesNothing) {
    // Tags count from zero: tag 2 is "three", and tag 3 is one past the end and must be ignored.
    hub().update([](TuloConfig& c) { c.recipes = {recipe("one"), recipe("two"), recipe("three")}; });
    actions->run(row("runRecipe", {}, 2));
    actions->run(row("runRecipe", {}, 3));
    // Shrinks the list while the chosen recipe still waits. Position 2 no longer exists when the
    // delay ends, so "three" can only run if the recipe itself was taken at the moment of
    // choosing.
    hub().update([](TuloConfig& c) { c.recipes = {recipe("only")}; });
    clock.advance(MenuActions::laterDelay);
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"three"});

    fakes.log.calls.clear();
    actions->run(row("resumeDesk", "gone"));
    actions->run(row("resumeDesk", "d1"));
    EXPECT_TRUE(fakes.log.calls.empty());
    clock.advance(MenuActions::laterDelay);
    // One restore for two rows: the desk that was not found adds no call even after the wait.
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"desks.restore"});
}

TEST_F(MenuActionsTest, SwitchesFlipAndTheKeyedOnesAskForTheirKey) {
    // Turns a settings field into the payload flipToggle expects, its position in menu::switches
    // as text. Searching for it keeps the test independent of the table's order.
    const auto index = [](bool TuloConfig::*field) {
        for (std::size_t i = 0; i < menu::switches.size(); ++i)
            if (menu::switches[i].field == field) return std::to_string(i);
        return std::string("none");
    };
    const bool decode = hub().config().decode;
    actions->run(row("flipToggle", index(&TuloConfig::decode)));
    EXPECT_EQ(hub().config().decode, !decode);
    // the music bars simply flip: screen capture needs no permission here
    actions->run(row("flipToggle", index(&TuloConfig::liveAudio)));
    EXPECT_TRUE(hub().config().liveAudio);

    // The switch is on but no key is stored. Choosing the row then asks for the key and leaves the
    // switch on, rather than turning it off.
    hub().update([](TuloConfig& c) { c.cloudDictation = true; });
    fakes.log.calls.clear();
    actions->run(row("flipToggle", index(&TuloConfig::cloudDictation)));
    EXPECT_TRUE(hub().config().cloudDictation);
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"dictation.setKeyPrompt"});
    // With the key stored the same row is a plain switch again and turns off.
    secrets = {"elevenlabs"};
    actions->run(row("flipToggle", index(&TuloConfig::cloudDictation)));
    EXPECT_FALSE(hub().config().cloudDictation);

    // A position past the table and a text that is no number; the test only needs both calls to
    // return without a crash or an exception.
    actions->run(row("flipToggle", "99"));
    actions->run(row("flipToggle", "x"));
}

TEST_F(MenuActionsTest, TheBackEndIsStoredUnlessTheKeyIsMissing) {
    actions->run(row("setBrain", "codex"));
    EXPECT_EQ(defaults.text(MenuActions::explainWithKey), "codex");
    fakes.log.calls.clear();
    // Without a stored key this choice must not replace the earlier one: "codex" stays and the
    // prompt for the key comes after the delay.
    actions->run(row("setBrain", "key"));
    clock.advance(MenuActions::laterDelay);
    EXPECT_EQ(defaults.text(MenuActions::explainWithKey), "codex");
    EXPECT_EQ(fakes.log.calls, std::vector<std::string>{"claude.keyPrompt"});
    // Once the key exists the choice is stored at once, with no clock step needed.
    secrets = {"anthropic"};
    actions->run(row("setBrain", "key"));
    EXPECT_EQ(defaults.text(MenuActions::explainWithKey), "key");

    actions->run(row("setPlacement", "island"));
    EXPECT_EQ(hub().config().placement, "island");
}

TEST_F(MenuActionsTest, PastingASetupAppliesAtOnceAndOpensTheIslandLater) {
    const std::string before = hub().config().toJson().dump();
    // Nothing on the clipboard, plain text, and text with the right prefix but no readable setup
    // behind it all have to give the same alert and leave the settings untouched.
    for (std::optional<std::string> text : {std::optional<std::string>(), std::optional<std::string>("hello"),
                                            std::optional<std::string>("tulo1:WzFd")}) {
        pasteboard = text;
        actions->run(row("pasteSetup"));
        ASSERT_TRUE(hub().alert());
        EXPECT_EQ(hub().alert()->title, "No setup on the clipboard");
        EXPECT_EQ(hub().alert()->detail, "In Studio, press Copy setup, then try again.");
        hub().dismissAlert();
        // A dismissed alert is followed by a pause before the next may show, so without this step
        // the next round could find no alert.
        clock.advance(Hub::alertPause);
    }
    EXPECT_EQ(hub().config().toJson().dump(), before);

    TuloConfig next;
    next.recipes = {recipe("solo")};
    // Takes the code from the settings class itself, so this also checks that what setupCode()
    // writes can be read back.
    pasteboard = next.setupCode();
    actions->run(row("pasteSetup"));
    EXPECT_EQ(hub().config().recipes.size(), 1u);
    EXPECT_EQ(hub().mood(), Mood::happy);
    // The settings and the mood have already changed here; only the opening of the island waits.
    EXPECT_EQ(hub().phase(), Phase::compact);
    clock.advance(MenuActions::laterDelay);
    EXPECT_EQ(hub().phase(), Phase::open);
}

TEST_F(MenuActionsTest, LoginInviteAndTheCommandLine) {
    actions->run(row("toggleLogin"));
    EXPECT_TRUE(loginOnValue);
    // Success is silent, and only a refused change raises an alert.
    EXPECT_FALSE(hub().alert());
    loginWorks = false;
    // The entry is on, so this asks for off; the refusal has to leave it on.
    actions->run(row("toggleLogin"));
    EXPECT_TRUE(loginOnValue);
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Couldn't change login item");
    EXPECT_EQ(hub().alert()->tint, Look::red());
    EXPECT_EQ(hub().alert()->duration, 5.0);
    hub().dismissAlert();
    clock.advance(Hub::alertPause);

    actions->run(row("crewInvite", "ABC123"));
    EXPECT_EQ(hub().alert()->title, "Invite copied");
    hub().dismissAlert();
    clock.advance(Hub::alertPause);

    actions->run(row("copyHelper"));
    // Only the install line is here although an invite was copied before it, so the invite does
    // not pass through this hook.
    EXPECT_EQ(copied, std::vector<std::string>{"install line"});
    EXPECT_EQ(hub().alert()->title, "Command copied");
    EXPECT_EQ(hub().alert()->duration, 6.0);
}

} // namespace
