/*
 * Checks which quick actions an app gets and what each one does when tapped. `quickActions` takes
 * the app's identifier, its kind, the configuration and a set of callbacks, and returns a list in
 * display order. Pins from the configuration take the place of the built-in set. The tests look at
 * the ids and the primary mark, then run the actions against a `Recorder` that writes down each
 * call as text.
 */
#include "automation/QuickActions.h"

#include "shell/style/Symbols.h"

#include <gtest/gtest.h>

namespace {

using automation::quickActions;
using platform::AppKind;

// Stands in for the operations behind the actions. The callbacks keep a pointer to the recorder,
// so it must stay alive and in place for as long as a list built from them may be run.
struct Recorder {
    std::vector<std::string> calls;
    automation::QuickRuns runs() {
        // The inner callback copies `what`, because the parameter is gone by the time an action
        // runs.
        auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        // `QuickRuns` is filled by position, so these entries must follow the order of its fields.
        // Most share one signature, and swapping two of them would still compile.
        return {[this](const std::string& c) { calls.push_back("press " + c); },
                [this](int t) { calls.push_back("media " + std::to_string(t)); },
                note("captureNow"),
                note("copyCleanLink"),
                note("freezePrompt"),
                note("copyThenCapture"),
                note("keepFrontDocument"),
                note("openTray"),
                note("showRecipes")};
    }
};

std::vector<std::string> ids(const std::vector<services::ContextAction>& list) {
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(a.id);
    return out;
}

// Returns a list rather than a single id, so that a set without a primary and a set with two by
// mistake both show up in the comparison.
std::vector<std::string> primaries(const std::vector<services::ContextAction>& list) {
    std::vector<std::string> out;
    for (const auto& a : list)
        if (a.primary) out.push_back(a.id);
    return out;
}

// One app and its expected set. Both lists are compared in order, since the position of an action
// is part of the result.
struct SetCase {
    const char* label;
    const char* bundleID;
    AppKind kind;
    std::vector<std::string> ids;
    std::vector<std::string> primary;
};

class QuickActionSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(QuickActionSets, FollowTheTable) {
    Recorder r;
    const auto list = quickActions(GetParam().bundleID, GetParam().kind, TuloConfig{}, r.runs());
    EXPECT_EQ(ids(list), GetParam().ids);
    EXPECT_EQ(primaries(list), GetParam().primary);
}

using V = std::vector<std::string>;
// A key action's id is its label followed directly by its chord, so "Reopen tab" with
// "cmd+shift+t" reads "Reopen tabcmd+shift+t". Identifiers are compared exactly:
// "com.apple.finder" has its own set, while "com.apple.Finder" falls back to the general four. A
// terminal with an identifier that has no entry of its own is still recognised by its kind.
INSTANTIATE_TEST_SUITE_P(
    Table, QuickActionSets,
    ::testing::Values(
        SetCase{"unknown_app_gets_the_general_four", "com.apple.mail", AppKind::other,
                V{"capture", "freeze", "tray", "recipes"}, V{"capture"}},
        SetCase{"no_identifier_gets_the_general_four", "", AppKind::other,
                V{"capture", "freeze", "tray", "recipes"}, V{"capture"}},
        SetCase{"safari_has_reader_fourth", "com.apple.Safari", AppKind::other,
                V{"savepage", "cleanlink", "Reopen tabcmd+shift+t", "Readercmd+shift+r", "freeze"},
                V{"savepage"}},
        SetCase{"chrome_has_four", "com.google.Chrome", AppKind::chromium,
                V{"savepage", "cleanlink", "Reopen tabcmd+shift+t", "freeze"}, V{"savepage"}},
        SetCase{"firefox_is_a_browser_too", "org.mozilla.firefox", AppKind::firefox,
                V{"savepage", "cleanlink", "Reopen tabcmd+shift+t", "freeze"}, V{"savepage"}},
        SetCase{"word_processor_has_no_primary", "com.apple.TextEdit", AppKind::other,
                V{"Boldcmd+b", "Italiccmd+i", "Underlinecmd+u", "Findcmd+f", "capture"}, V{}},
        SetCase{"finder_primary_last", "com.apple.finder", AppKind::other,
                V{"New foldercmd+shift+n", "Infocmd+i", "Quick Lookspace", "capture"}, V{"capture"}},
        SetCase{"preview_primary_last", "com.apple.Preview", AppKind::other,
                V{"Markupcmd+shift+a", "Rotatecmd+r", "capture"}, V{"capture"}},
        SetCase{"music_player_plays_in_the_middle", "com.spotify.client", AppKind::other,
                V{"prev", "play", "next"}, V{"play"}},
        SetCase{"ghostty_is_a_terminal", "com.mitchellh.ghostty", AppKind::terminal,
                V{"New tabcmd+t", "Clearcmd+k", "Stopctrl+c", "freeze"}, V{}},
        SetCase{"a_linux_terminal_by_its_kind", "org.gnome.Terminal", AppKind::terminal,
                V{"New tabcmd+t", "Clearcmd+k", "Stopctrl+c", "freeze"}, V{}},
        SetCase{"identifiers_compare_exactly", "com.apple.Finder", AppKind::other,
                V{"capture", "freeze", "tray", "recipes"}, V{"capture"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(QuickActions, PinsReplaceTheBuiltInSetUpToFive) {
    TuloConfig config;
    // Eight pins are three more than are shown, so the list should end with "Pin 4".
    for (int i = 0; i < 8; ++i)
        config.pins["com.google.Chrome"].push_back({"Pin " + std::to_string(i), "cmd+" + std::to_string(i)});
    // An entry with no pins differs from no entry at all in the map, yet both must lead to the
    // built-in set.
    config.pins["com.apple.Safari"] = {};
    config.pins["com.example.twice"] = {{"Same", "cmd+s"}, {"Same", "cmd+s"}};
    Recorder r;

    const auto pinned = quickActions("com.google.Chrome", AppKind::chromium, config, r.runs());
    ASSERT_EQ(pinned.size(), 5u);
    EXPECT_EQ(pinned.front().id, "Pin 0cmd+0");
    EXPECT_EQ(pinned.back().label, "Pin 4");
    // Pins all look alike: they share one symbol, and none is marked primary, not even the first.
    for (const auto& a : pinned) {
        EXPECT_EQ(a.symbol, "command");
        EXPECT_FALSE(a.primary);
    }
    // Running the third pin shows that each action carries its own chord and not that of the last
    // pin added.
    pinned[2].run();
    EXPECT_EQ(r.calls, V{"press cmd+2"});

    EXPECT_EQ(quickActions("com.apple.Safari", AppKind::other, config, r.runs()).size(), 5u)
        << "an empty pin list falls back to the built-in set";
    const auto twice = quickActions("com.example.twice", AppKind::other, config, r.runs());
    ASSERT_EQ(twice.size(), 2u);
    // Repeated pins are kept, so ids are not unique within a list. Code that looks an action up by
    // id would find the first of the two.
    EXPECT_EQ(twice[0].id, twice[1].id);
}

// Runs every action of six apps in list order, so the calls below read app by app: five for
// Safari, four for Mail, three for Preview, five for TextEdit, three for Spotify and four for
// Zoom.
TEST(QuickActions, TapsReachTheirOperations) {
    Recorder r;
    const TuloConfig config;
    for (const char* app : {"com.apple.Safari", "com.apple.mail", "com.apple.Preview", "com.apple.TextEdit",
                            "com.spotify.client", "us.zoom.xos"})
        for (const auto& a : quickActions(app, AppKind::other, config, r.runs()))
            a.run();
    // The same id can stand for different operations. "capture" calls `captureNow` in Mail,
    // `keepFrontDocument` in Preview and `copyThenCapture` in TextEdit. The media codes follow the
    // display order previous, play, next, hence 18, 16, 17.
    EXPECT_EQ(r.calls, (V{"captureNow",        "copyCleanLink",     "press cmd+shift+t", "press cmd+shift+r",
                          "freezePrompt",      "captureNow",        "freezePrompt",      "openTray",
                          "showRecipes",       "press cmd+shift+a", "press cmd+r",       "keepFrontDocument",
                          "press cmd+b",       "press cmd+i",       "press cmd+u",       "press cmd+f",
                          "copyThenCapture",   "media 18",          "media 16",          "media 17",
                          "press cmd+shift+a", "press cmd+shift+v", "press cmd+shift+s", "press opt+y"}));
}

TEST(QuickActions, EverySymbolIsDrawn) {
    Recorder r;
    // Walks the built-in sets, because a symbol name is plain text and a misspelt one would only
    // show at run time. An app that gains its own set belongs in this list too.
    for (const char* app : {"com.apple.Safari", "com.apple.mail", "us.zoom.xos", "com.microsoft.teams",
                            "com.microsoft.VSCode", "com.apple.dt.Xcode", "com.apple.TextEdit", "notion.id",
                            "com.tinyspeck.slackmacgap", "com.figma.Desktop", "com.apple.finder",
                            "com.apple.Music", "com.apple.Terminal", "com.apple.Preview"})
        for (const auto& a : quickActions(app, AppKind::other, TuloConfig{}, r.runs()))
            EXPECT_TRUE(Symbols::known(a.symbol)) << app << ": " << a.symbol;
}

} // namespace
