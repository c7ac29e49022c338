/*
 * Checks the pure rules behind desks and recipes: the wording of reports, naming, matching and
 * placing of windows, reading of step values, and the form of reopened pages. The functions under
 * test take plain values and return plain values, so no fixture, clock or window system is
 * involved and the tests do not depend on each other. Tables of cases pin the edges, such as an
 * accepted size next to a refused one. Texts are compared letter by letter, so a change of wording
 * in the rules has to be made here too.
 */
#include "automation/DeskRules.h"

#include "automation/BrowserScripts.h"

#include <gtest/gtest.h>

namespace {

namespace desks = automation::desks;
namespace recipes = automation::recipes;
using V = std::vector<std::string>;

AppRecord app(const std::string& id, int windows) {
    AppRecord a{id, id, {}};
    for (int i = 0; i < windows; ++i)
        a.windows.push_back({0, 0, 400, 300, "w"});
    return a;
}

TEST(DeskRules, SummaryCountsWithPluralsAndLeavesZerosOut) {
    const std::vector<TabRecord> twelve(12, TabRecord{"org.mozilla.firefox", "https://a/", "A"});
    EXPECT_EQ(desks::summary({}, {}), "0 apps");
    EXPECT_EQ(desks::summary({app("a", 0)}, {}), "1 app");
    EXPECT_EQ(desks::summary({app("a", 0), app("b", 0)}, {twelve.front()}), "2 apps · 1 tab");
    EXPECT_EQ(desks::summary({app("a", 2), app("b", 3), app("c", 0)}, twelve),
              "3 apps · 5 windows · 12 tabs");
    EXPECT_EQ(desks::summary({app("a", 1)}, {}), "1 app · 1 window");
}

// With University and Build taken in any case, Personal is next. Once the five fixed names are
// gone, the number is the count of desks plus one: five desks give Desk 6, seven give Desk 8.
TEST(DeskRules, SuggestionsSkipTakenNamesInAnyCase) {
    auto named = [](V names) {
        std::vector<Workspace> out;
        for (auto& n : names) {
            Workspace w;
            w.name = n;
            out.push_back(w);
        }
        return out;
    };
    EXPECT_EQ(desks::suggestName({}), "University");
    EXPECT_EQ(desks::suggestName(named({"university", "BUILD"})), "Personal");
    EXPECT_EQ(desks::suggestName(named({"Work", "University", "Personal", "Build", "Side project"})),
              "Desk 6");
    EXPECT_EQ(
        desks::suggestName(named({"Work", "University", "Personal", "Build", "Side Project", "x", "Desk 8"})),
        "Desk 8")
        << "the count decides, even when a desk has that name";
}

// Trimming comes first, then the cut to 40 characters, then trimming again: 39 letters, two spaces
// and "tail" are cut after the first space, which then goes as well. Characters are counted as a
// reader sees them, so 39 letters and the family emoji make 40 and the "zz" falls off.
TEST(DeskRules, NamesAreTrimmedCutAndTrimmedAgain) {
    const std::string sixty(60, 'a');
    struct Case {
        std::string typed;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases{
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"  work \n", "work"},
        {sixty, std::string(40, 'a')},
        // The 40th character is a space: a name ending in it would never be found again.
        {std::string(39, 'b') + "  tail", std::string(39, 'b')},
        {"\u00a0Caf\u00e9\u2003", "Caf\u00e9"},
        // A family emoji is one character.
        {std::string(39, 'c') + "\U0001F468\u200D\U0001F469\u200D\U0001F467" + "zz",
         std::string(39, 'c') + "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desks::deskName(c.typed), c.name) << "typed: " << c.typed;
}

// The limit is 512 bytes. 511 letters and a two-byte accent make 513, so the whole accent is
// dropped and 511 remain, instead of half a character.
TEST(DeskRules, CapCutsBetweenCharacters) {
    EXPECT_EQ(desks::capped("short"), "short");
    const std::string accents = std::string(511, 'x') + "\u00e9\u00e9";
    EXPECT_EQ(desks::capped(accents), std::string(511, 'x'));
    EXPECT_EQ(desks::capped(std::string(600, 'y')).size(), 512u);
}

TEST(DeskRules, BrowsersWithoutTabsInSnapshotOrder) {
    const std::vector<AppRecord> apps{app("org.chromium.Chromium", 1), app("org.gnome.gedit", 1),
                                      app("org.mozilla.firefox", 0), app("com.apple.Safari", 1)};
    EXPECT_EQ(desks::browsersWithoutTabs(apps, {{"org.mozilla.firefox", "https://a/", "A"}}),
              (V{"org.chromium.Chromium", "com.apple.Safari"}));
    EXPECT_TRUE(desks::browsersWithoutTabs({app("org.gnome.gedit", 1)}, {}).empty());
}

// Unlike the summary, this text keeps zeros for apps and tabs and has no singular: "1 apps" is
// expected. Placed windows, tray items and missing apps appear when there are some, with at most
// two missing names, so C is cut.
TEST(DeskRules, RestoreDetail) {
    struct Case {
        desks::Outcome outcome;
        std::size_t tray;
        const char* detail;
    };
    const std::vector<Case> cases{
        {{1, 1, 0, {}}, 0, "1 apps · 1 tabs"},
        {{0, 0, 0, {}}, 0, "0 apps · 0 tabs"},
        {{5, 2, 3, {}}, 4, "5 apps · 2 tabs · 3 windows in place · 4 in the tray"},
        {{5, 0, 0, {"Notes"}}, 0, "5 apps · 0 tabs · not installed: Notes"},
        {{3, 0, 1, {"A", "B", "C"}}, 0, "3 apps · 0 tabs · 1 windows in place · not installed: A, B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desks::restoreDetail(c.outcome, c.tray), c.detail);
}

// Screens are measured upwards from the primary's bottom, frames downwards from its top. The
// second screen spans -44 to 980 upwards, so its top lies 1080 - 980 = 100 down and a frame from 0
// to 100 misses it; read the same way up, that frame would count. At the edges, 1920 - 1799 = 121
// is enough while 1920 - 1800 = 120 is not.
TEST(DeskRules, AFrameCountsWhereAScreenHoldsMoreThan120By80OfIt) {
    // Primary 1920x1080; a second 1280x1024 screen to its right, its top 100 points lower.
    const std::vector<geo::Rect> screens{{0, 0, 1920, 1080}, {1920, -44, 1280, 1024}};
    struct Case {
        const char* label;
        WindowRecord frame;
        bool placed;
    };
    const std::vector<Case> cases{
        {"inside the primary", {100, 100, 800, 600, ""}, true},
        {"on the second screen", {2000, 200, 800, 600, ""}, true},
        {"121 by 81 on the primary", {1799, 999, 400, 400, ""}, true},
        {"exactly 120 wide on the primary", {1800, 100, 120, 600, ""}, false},
        {"exactly 80 high at the bottom", {100, 1000, 800, 80, ""}, false},
        {"above the second screen's top", {2000, 0, 800, 100, ""}, false},
        {"a display no longer connected", {-3000, 100, 800, 600, ""}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desks::onScreen(c.frame, screens), c.placed) << c.label;
    EXPECT_FALSE(desks::onScreen({0, 0, 800, 600, ""}, {}));
}

// Returns an index into the live titles: the exact match, else the first, and nullopt when there
// is no live window.
TEST(DeskRules, SavedWindowsTakeLiveOnesByTitleElseInOrder) {
    EXPECT_EQ(desks::pickWindow("Inbox", {"Notes", "Inbox", "Drafts"}), 1u);
    EXPECT_EQ(desks::pickWindow("Notes", {"Notes", "Drafts"}), 0u);
    EXPECT_EQ(desks::pickWindow("", {"Notes", "Drafts"}), 0u);
    EXPECT_EQ(desks::pickWindow("Gone", {"Drafts", "Notes"}), 0u);
    EXPECT_EQ(desks::pickWindow("inbox", {"Notes", "Inbox"}), 0u) << "titles compare exactly";
    EXPECT_EQ(desks::pickWindow("Inbox", {}), std::nullopt);
}

// Whole numbers are clamped to 1 to 240, so 0 and -5 give 1 and 500 gives 240. Fractions, hex,
// words and numbers too long to hold fall back to the given 25.
TEST(RecipeRules, StepReaders) {
    struct Focus {
        const char* value;
        int minutes;
    };
    for (const Focus& f : std::vector<Focus>{{"0", 1},
                                             {"500", 240},
                                             {"abc", 25},
                                             {"", 25},
                                             {"50", 50},
                                             {"+30", 30},
                                             {"-5", 1},
                                             {"12.5", 25},
                                             {"99999999999999999999999", 25},
                                             {"0x20", 25}})
        EXPECT_EQ(recipes::focusMinutes(f.value, 25), f.minutes) << "focus " << f.value;

    // Hours are clamped to 0.25 to 12. Plain decimals are read, with a digit on at least one side
    // of the point; an exponent, hex, nan or a lone point gives nullopt instead of a clamped
    // value.
    struct Awake {
        const char* value;
        std::optional<double> hours;
    };
    for (const Awake& a : std::vector<Awake>{{"0.1", 0.25},
                                             {"24", 12},
                                             {"", std::nullopt},
                                             {"nan", std::nullopt},
                                             {"inf", std::nullopt},
                                             {"0x1p3", std::nullopt},
                                             {"1e2", std::nullopt},
                                             {"two", std::nullopt},
                                             {".", std::nullopt},
                                             {"1.5", 1.5},
                                             {".5", 0.5},
                                             {"3.", 3},
                                             {"-2", 0.25},
                                             {"+2", 2}})
        EXPECT_EQ(recipes::awakeHours(a.value), a.hours) << "awake " << a.value;

    // Anything but "off", trimmed and in any case, means mute, so an empty or misspelt value
    // mutes.
    EXPECT_TRUE(recipes::mutes(""));
    EXPECT_TRUE(recipes::mutes("on"));
    EXPECT_FALSE(recipes::mutes(" Off\t"));
    EXPECT_FALSE(recipes::mutes("OFF"));
    EXPECT_TRUE(recipes::mutes("offf"));
    // Wide and non-breaking spaces go, but a line break stays, unlike in deskName.
    EXPECT_EQ(recipes::trimmed(" \t\u00a0Notes\u2003 "), "Notes");
    EXPECT_EQ(recipes::trimmed("Notes\n"), "Notes\n") << "line breaks stay";
}

// Kinds are matched by exact case: "Focus" is unknown and, like "teleport", is shown as its bare
// kind. A web address is cut to its host in lower case, without user or port; a value without a
// scheme and host, such as example.com/x, is shown whole.
TEST(RecipeRules, Describe) {
    auto recipe = [](std::vector<RecipeStep> steps) { return Recipe{"r", "R", "star", std::move(steps)}; };
    EXPECT_EQ(recipes::describe(recipe({})), "");
    EXPECT_EQ(recipes::describe(recipe({{"workspace", "University"}, {"hideOthers", "x"}, {"focus", "50"}})),
              "open University · hide the rest · focus 50m");
    EXPECT_EQ(recipes::describe(recipe({{"app", "Calendar"}, {"app", "Notes"}, {"mute", "on"}})),
              "Calendar · Notes · mute");
    EXPECT_EQ(recipes::describe(recipe({{"mute", " Off "}, {"awake", "2"}, {"shortcut", "cmd+k"}})),
              "unmute · awake 2h · cmd+k");
    EXPECT_EQ(recipes::describe(recipe({{"url", "https://User@Docs.Example.com:8443/a?b"},
                                        {"url", "example.com/x"},
                                        {"url", "mailto:me@example.com"},
                                        {"url", "http://[::1]:80/"}})),
              "docs.example.com · example.com/x · mailto:me@example.com · ::1");
    EXPECT_EQ(recipes::describe(recipe({{"Focus", "25"}, {"teleport", ""}})), "Focus · teleport");
}

// The whole run of trailing slashes and hashes goes, so "/#/" vanishes, while "#x" ends in a
// letter and stays.
TEST(BrowserReopenRules, NormalFormIgnoresCaseAndTrailingMarks) {
    EXPECT_EQ(Browsers::normal("HTTPS://Example.com/Path/#/"), "https://example.com/path");
    EXPECT_EQ(Browsers::normal("https://a/#x"), "https://a/#x");
    EXPECT_EQ(Browsers::normal("///"), "");
    EXPECT_EQ(Browsers::normal("https://a"), Browsers::normal("https://A/"));
}

// The first page goes into the new window itself, as its document or active tab, and the others
// become further tabs. Quotes and backslashes are percent-encoded, so an address cannot end the
// script's string early.
TEST(BrowserReopenRules, OpenScriptOpensOneWindowPerBrowser) {
    EXPECT_EQ(
        Browsers::openScript({"https://a/"}, Browsers::safari),
        "tell application id \"com.apple.Safari\"\nmake new document with properties {URL:\"https://a/\"}\n"
        "set w to front window\n\nend tell\nreturn \"ok\"");
    EXPECT_EQ(
        Browsers::openScript({"https://a/\"x\\y", "https://b/", "https://c/"}, "com.google.Chrome"),
        "tell application id \"com.google.Chrome\"\nset w to make new window\n"
        "set URL of active tab of w to \"https://a/%22x%5Cy\"\n"
        "make new tab at end of tabs of w with properties {URL:\"https://b/\"}\n"
        "make new tab at end of tabs of w with properties {URL:\"https://c/\"}\nend tell\nreturn \"ok\"");
}

} // namespace
