// Desks, the page reopener and the recipe runner on fakes and virtual time: what a freeze asks
// and keeps, what a resume shows, starts, hides, places and reports, and what a recipe does.
#include "automation/Desks.h"

#include "automation/PageReopen.h"
#include "automation/RecipeRunner.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeApps.h"
#include "platform/fake/FakeScreens.h"
#include "shell/Store.h"
#include "shell/style/Look.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using platform::AppWindow;
using platform::ListedApp;
using V = std::vector<std::string>;
// The program's own id, passed to Desks and to the runner; it must stay out of snapshots and must
// not be hidden.
const std::string own = "com.dorvent.tulo";
const std::string ff = "org.mozilla.firefox";
const std::string chromium = "org.chromium.Chromium";

AppWindow window(std::uint32_t id, std::string title, geo::Rect frame, bool minimised = false) {
    AppWindow w;
    w.id = id;
    w.title = std::move(title);
    w.frame = frame;
    w.minimised = minimised;
    return w;
}

ListedApp listed(std::string id, std::string name, std::vector<AppWindow> windows, bool regular = true) {
    ListedApp a;
    a.bundleID = std::move(id);
    a.name = std::move(name);
    a.regular = regular;
    a.windows = std::move(windows);
    return a;
}

// Keeps the minutes asked for, so a test can read both whether a session was started and how long.
// running() stays false, and a start marked as rest fails the test, since a recipe has to start
// working time.
struct RecordingFocus final : services::Focus {
    std::vector<int> started;
    bool running() const override { return false; }
    void start(int minutes, bool rest) override {
        EXPECT_FALSE(rest);
        started.push_back(minutes);
    }
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// A nullopt in started means start was called without hours, which is different from an empty
// list, where it was not called.
struct RecordingAwake final : services::Awake {
    std::vector<std::optional<double>> started;
    void start(std::optional<double> hours) override { started.push_back(hours); }
    void stop(bool) override {}
    void tick(base::WallTime) override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// Real Desks, Hub and Store on fake apps and screens. The callbacks given to Desks read the
// members when they are called, so a test can change trusted or tabs between two calls and the
// next one sees it. Delayed work runs when a test advances the clock, not by waiting.
struct DesksFixture : testing_support::HubFixture {
    testing_support::ScratchDir dir;
    std::unique_ptr<Store> storePtr;
    platform::FakeApps apps;
    platform::FakeScreens screens;
    bool trusted = true;
    int accessAsked = 0;
    std::vector<TabRecord> tabs;
    std::vector<Prompt::Request> asked;
    // The callback of the open prompt, held here so that a test decides when the user answers;
    // empty while no prompt is open.
    Prompt::Done answer;
    bool promptOpen = false;
    std::vector<std::pair<V, std::string>> reopened;
    std::unique_ptr<automation::Desks> desksPtr;
    V resumed; // the desks smart mode was told of, by id

    void SetUp() override {
        HubFixture::SetUp();
        storePtr = std::make_unique<Store>(dir.path(), clock);
        screens.list = {
            platform::ScreenDescription{"main", {0, 0, 1920, 1080}, {0, 0, 1920, 1050}, 0, {}, {}}};
        // Tabs are handed over within the call, so a freeze into a given name has finished when
        // freeze() returns.
        desksPtr = std::make_unique<automation::Desks>(automation::Desks::Deps{
            apps,
            screens,
            sounds,
            clock,
            hub(),
            [this]() -> Store& { return *storePtr; },
            [this](std::function<void(std::vector<TabRecord>)> done) { done(tabs); },
            [this](const V& urls, const std::string& browser) { reopened.emplace_back(urls, browser); },
            [this] { return trusted; },
            [this] { ++accessAsked; },
            own,
            [this](Prompt::Request r, Prompt::Done done) {
                // A second request is refused before it is recorded, so asked counts the prompts
                // that were shown and answer keeps the first callback.
                if (promptOpen) return false;
                promptOpen = true;
                asked.push_back(std::move(r));
                answer = std::move(done);
                return true;
            },
            [] { return std::nullopt; },
            {},
            [this](const Workspace& d) { resumed.push_back(d.id); }});
    }
    automation::Desks& desks() { return *desksPtr; }
    Store& store() { return *storePtr; }

    // Answers the open prompt: text with a button, 0 being the first one, or nullopt for a prompt
    // closed without an answer. The state is cleared and the callback moved out before it is
    // called, so a prompt opened from within the callback is not wiped afterwards.
    void reply(std::optional<std::string> text, int button = 0) {
        ASSERT_TRUE(answer) << "no prompt is open";
        promptOpen = false;
        auto done = std::move(answer);
        answer = nullptr;
        if (text)
            done(Prompt::Answer{button, *text});
        else
            done(std::nullopt);
    }
    // The alerts shown from now on, each dismissed in turn.
    V alertTitles() {
        V out;
        // The hub holds later alerts back until alertPause after a dismissal, so the clock steps
        // just past it. Ten rounds bound the loop.
        for (int i = 0; i < 10 && hub().alert(); ++i) {
            out.push_back(hub().alert()->title);
            hub().dismissAlert();
            clock.advance(Hub::alertPause + 0.01);
        }
        return out;
    }
    // A desktop with several reasons to be left out. Firefox keeps its window; the editor keeps
    // notes.txt alone, as its second window is minimised and its third is 80 wide; the program
    // itself, the app without an id and the dock go. That leaves 2 apps, 2 windows and 1 tab.
    void standardDesktop() {
        apps.front = platform::RunningApp{"org.gnome.gedit", "Text Editor", std::nullopt,
                                          platform::AppKind::other, ""};
        apps.listed = {
            listed(ff, "Firefox", {window(1, "Docs — Firefox", {10, 20, 1200, 800})}),
            listed("org.gnome.gedit", "Text Editor",
                   {window(2, "notes.txt", {100, 100, 600, 400}), window(3, "hidden", {0, 0, 600, 400}, true),
                    window(4, "tiny", {0, 0, 80, 400})}),
            listed(own, "Tulo", {window(5, "Tulo", {0, 0, 400, 300})}),
            listed("", "xclock", {window(6, "xclock", {0, 0, 200, 200})}),
            listed("org.example.dock", "Dock", {}, false)};
        tabs = {{ff, "https://docs.example.com/", "Docs"}};
    }
};

// The snapshot is taken when the prompt opens, not when it is answered: the calculator added in
// between is missing from the saved desk, whose counts match the text shown in the prompt.
TEST_F(DesksFixture, FreezeAsksWithWhatItReadAndKeepsTheDesk) {
    standardDesktop();
    desks().freezePrompt();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Freeze this desk");
    EXPECT_EQ(asked[0].info, "2 apps · 2 windows · 1 tab");
    EXPECT_EQ(asked[0].value, "University");
    EXPECT_EQ(asked[0].buttons, (V{"Freeze", "Cancel"}));
    EXPECT_EQ(hub().phase(), Phase::compact) << "collapsed before asking";

    // Changes while the prompt is open are not in the desk.
    apps.listed.push_back(
        listed("org.gnome.Calculator", "Calculator", {window(9, "calc", {0, 0, 300, 300})}));
    reply(std::string("  Study \n"));
    ASSERT_EQ(store().workspaces().size(), 1u);
    const Workspace& w = store().workspaces().front();
    EXPECT_EQ(w.name, "Study");
    EXPECT_EQ(w.schemaVersion, 1);
    EXPECT_EQ(w.createdAt, w.updatedAt);
    EXPECT_EQ(w.id.size(), 36u);
    ASSERT_EQ(w.apps.size(), 2u);
    EXPECT_EQ(w.apps[0], (AppRecord{ff, "Firefox", {{10, 20, 1200, 800, "Docs — Firefox"}}}));
    EXPECT_EQ(w.apps[1], (AppRecord{"org.gnome.gedit", "Text Editor", {{100, 100, 600, 400, "notes.txt"}}}));
    EXPECT_EQ(w.tabs, tabs);
    EXPECT_EQ(sounds.played, V{"button-pressed"});
    EXPECT_EQ(hub().flareKind(), HaloKind::calm);
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_EQ(apps.activated, V{"org.gnome.gedit"}) << "the app in front gets the focus back";
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Froze Study");
    EXPECT_EQ(hub().alert()->detail, "2 apps · 2 windows · 1 tab");
    EXPECT_EQ(hub().alert()->symbol, "snowflake");
}

// The typed name is trimmed and compared without case, so "  work  " finds Work. The stored id and
// creation time are kept, while the name takes the new spelling.
TEST_F(DesksFixture, TypedNameOfAStoredDeskUpdatesItInPlace) {
    standardDesktop();
    Workspace work;
    work.id = "W";
    work.name = "Work";
    work.createdAt = isodate::from(clock.now()) - std::chrono::hours(5);
    work.schemaVersion = 1;
    store().upsert(work);
    clock.advance(60);
    desks().freezePrompt();
    reply(std::string("  work  "));
    ASSERT_EQ(store().workspaces().size(), 1u);
    EXPECT_EQ(store().workspaces()[0].id, "W");
    EXPECT_EQ(store().workspaces()[0].name, "work");
    EXPECT_EQ(store().workspaces()[0].createdAt, work.createdAt);
    EXPECT_EQ(alertTitles(), V{"Updated work"});
}

// Seven desks make the suggestion number 8, and one is already called that. Accepting it takes the
// path of a typed stored name: the count stays 7 and the report says Updated.
TEST_F(DesksFixture, TheNumberedSuggestionCanNameAStoredDeskAndUpdatesIt) {
    standardDesktop();
    int n = 0;
    for (const char* name : {"University", "Build", "Personal", "Work", "Side project", "Other", "Desk 8"}) {
        Workspace w;
        w.id = "D" + std::to_string(n++);
        w.name = name;
        store().upsert(w);
    }
    desks().freezePrompt();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].value, "Desk 8");
    reply(asked[0].value);
    EXPECT_EQ(store().workspaces().size(), 7u);
    EXPECT_EQ(alertTitles(), V{"Updated Desk 8"});
}

// Three ways out: a closed prompt, a name that is blank once trimmed, and button 1, Cancel, where
// the good text must be ignored. In each, the app that was in front gets the focus back.
TEST_F(DesksFixture, CancelOrABlankNameSavesNothing) {
    standardDesktop();
    struct Case {
        std::optional<std::string> text;
        int button;
    };
    for (const Case& c :
         std::vector<Case>{{std::nullopt, 0}, {std::string("   \t"), 0}, {std::string("Fine"), 1}}) {
        apps.activated.clear();
        desks().freezePrompt();
        reply(c.text, c.button);
        EXPECT_TRUE(store().workspaces().empty());
        EXPECT_EQ(apps.activated, V{"org.gnome.gedit"});
    }
    EXPECT_FALSE(hub().alert());
}

// The refusal of the second request must leave the first one alive: its answer still saves the
// desk.
TEST_F(DesksFixture, ASecondFreezeWhileAskingOnlyRaisesThePrompt) {
    standardDesktop();
    desks().freezePrompt();
    desks().freezePrompt();
    EXPECT_EQ(asked.size(), 1u);
    reply(std::string("Once"));
    EXPECT_EQ(store().workspaces().size(), 1u);
}

// Without access the windows are not read, but the apps are still kept. Finder is the exception
// and joins when it has a readable window, hence 2 apps first and 3 later.
TEST_F(DesksFixture, WithoutTrustAppsAreKeptWithoutWindows) {
    standardDesktop();
    apps.listed.push_back(listed("com.apple.finder", "Finder", {window(7, "Home", {0, 0, 500, 500})}));
    trusted = false;
    const auto snapshot = desks().snapshotApps();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].bundleID, ff);
    EXPECT_EQ(snapshot[1].bundleID, "org.gnome.gedit");
    EXPECT_TRUE(snapshot[0].windows.empty());
    EXPECT_TRUE(snapshot[1].windows.empty());
    trusted = true;
    EXPECT_EQ(desks().snapshotApps().size(), 3u) << "Finder joins with a readable window";
}

// Firefox stays, without windows, although its one window is minimised, while the editor, whose 81
// by 60 window is too small, drops out. The third app has 12 windows; without the panel 11 remain,
// and the limit of eight keeps w1 to w8.
TEST_F(DesksFixture, OnlyBrowsersJoinWithoutAReadableWindow) {
    apps.listed = {listed(ff, "Firefox", {window(1, "min", {0, 0, 900, 700}, true)}),
                   listed("org.gnome.gedit", "Text Editor", {window(2, "tiny", {0, 0, 81, 60})}),
                   listed("org.example.Many", "Many", {})};
    for (std::uint32_t i = 0; i < 12; ++i)
        apps.listed[2].windows.push_back(window(10 + i, "w" + std::to_string(i), {0, 0, 300, 300}));
    apps.listed[2].windows[0].normal = false; // a panel does not count among the eight
    const auto snapshot = desks().snapshotApps();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[0].bundleID, ff);
    EXPECT_TRUE(snapshot[0].windows.empty());
    EXPECT_EQ(snapshot[1].windows.size(), 8u);
    EXPECT_EQ(snapshot[1].windows.front().title, "w1");
}

// Chromium has a window but no tab in the list, which is taken as a failure to read its tabs. The
// warning is shown first and the normal report waits behind it.
TEST_F(DesksFixture, ABrowserWithoutTabsGetsARedWarningAndTheDeskIsSavedAnyway) {
    standardDesktop();
    apps.listed.insert(apps.listed.begin(),
                       listed(chromium, "Chromium", {window(8, "News", {0, 0, 900, 700})}));
    desks().freeze("Reading", std::nullopt);
    ASSERT_EQ(store().workspaces().size(), 1u);
    EXPECT_EQ(store().workspaces()[0].apps.front().bundleID, chromium);
    ASSERT_TRUE(hub().alert());
    // A copy, because running the action below dismisses the alert it came from.
    const IslandAlert red = *hub().alert();
    EXPECT_EQ(red.title, "Couldn't read Chromium's tabs");
    EXPECT_EQ(red.detail, "Allow Tulo under Privacy & Security > Automation, then freeze again.");
    EXPECT_EQ(red.tint, Look::red());
    EXPECT_EQ(red.duration, 9);
    ASSERT_EQ(red.actions.size(), 1u);
    EXPECT_EQ(red.actions[0].title, "Open settings");
    hub().runAlertAction(0);
    clock.advance(Hub::alertPause + 0.01);
    EXPECT_EQ(alertTitles(), V{"Froze Reading"}) << "the button only dismisses";
    EXPECT_TRUE(asked.empty()) << "freezing into a name never asks";
}

// Given a stored desk, the freeze replaces its contents and moves updatedAt on, but keeps id and
// createdAt. Tray items are filed under a desk's id, so a new one would cut them off.
TEST_F(DesksFixture, FreezeIntoAStoredDeskKeepsItsIdentity) {
    standardDesktop();
    Workspace old;
    old.id = "OLD";
    old.name = "Build";
    old.createdAt = isodate::from(clock.now());
    old.schemaVersion = 1;
    store().upsert(old);
    clock.advance(30);
    desks().freeze("Build", old);
    ASSERT_EQ(store().workspaces().size(), 1u);
    EXPECT_EQ(store().workspaces()[0].id, "OLD");
    EXPECT_EQ(store().workspaces()[0].createdAt, old.createdAt);
    EXPECT_GT(store().workspaces()[0].updatedAt, old.createdAt);
    EXPECT_EQ(store().workspaces()[0].apps.size(), 2u);
    EXPECT_EQ(alertTitles(), V{"Updated Build"});
}

TEST_F(DesksFixture, RenameAsksWithTheNameAndChangesOnlyIt) {
    Workspace w;
    w.id = "A";
    w.name = "Build";
    store().upsert(w);
    desks().renamePrompt(w);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Rename desk");
    EXPECT_EQ(asked[0].info, "");
    EXPECT_EQ(asked[0].value, "Build");
    EXPECT_EQ(asked[0].buttons, (V{"Rename", "Cancel"}));
    reply(std::string(" Ship "));
    EXPECT_EQ(store().workspaces()[0].name, "Ship");
    // Takes the stored desk again, as w still has the old name.
    desks().renamePrompt(store().workspaces()[0]);
    reply(std::nullopt);
    EXPECT_EQ(store().workspaces()[0].name, "Ship");
    EXPECT_FALSE(hub().alert());
}

// The checks run in order: access, an app in front, then a file. The first call stops at access
// and asks for it once, the second ends silently, and the third has an app but no document and
// says so.
TEST_F(DesksFixture, KeepingTheFrontDocumentNeedsTrustAndAFile) {
    trusted = false;
    desks().keepFrontDocument();
    EXPECT_EQ(accessAsked, 1);
    trusted = true;
    desks().keepFrontDocument();
    EXPECT_FALSE(hub().alert()) << "no app in front: nothing";
    apps.front = platform::RunningApp{"org.gnome.Evince", "Document Viewer", std::nullopt,
                                      platform::AppKind::other, ""};
    desks().keepFrontDocument();
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "This window has no file");
    EXPECT_EQ(hub().alert()->detail, "Try dragging it onto the notch instead.");
}

// The fixed id D is what the tray test files its item under, and the name Study is what the
// reports show.
Workspace deskOf(std::vector<AppRecord> apps, std::vector<TabRecord> tabs = {}) {
    Workspace w;
    w.id = "D";
    w.name = "Study";
    w.apps = std::move(apps);
    w.tabs = std::move(tabs);
    return w;
}

// Covers the ways a resume can treat an app: the program itself is skipped, the editor runs and is
// shown, the calendar is installed and started, three are missing. So the report counts 2 apps and
// names two of the missing ones, which leaves Gamma out. Showing, starting and reopening pages
// happen at once; placing, activating and reporting wait about 1.6 seconds.
TEST_F(DesksFixture, ResumeShowsStartsAndReportsAfterAMoment) {
    apps.listed = {
        listed("org.gnome.gedit", "Text Editor", {window(2, "notes.txt", {0, 0, 600, 400}, true)})};
    apps.installable = {"org.gnome.Calendar"};
    const Workspace desk =
        deskOf({{own, "Tulo", {}},
                {"org.gnome.gedit", "Text Editor", {{50, 60, 700, 500, "notes.txt"}}},
                {"org.gnome.Calendar", "Calendar", {}},
                {"a.missing", "Alpha", {}},
                {"b.missing", "Beta", {}},
                {"c.missing", "Gamma", {}}},
               {{ff, "https://a/", "A"}, {chromium, "https://c/", "C"}, {ff, "https://b/", "B"}});
    desks().restore(desk, false, false);
    EXPECT_EQ(resumed, V{desk.id});
    EXPECT_EQ(apps.unhidden, V{"org.gnome.gedit"});
    ASSERT_EQ(apps.launched.size(), 1u);
    EXPECT_EQ(apps.launched[0].first, "org.gnome.Calendar");
    // Pages are grouped by browser in order of first appearance: both Firefox pages share one
    // window though Chromium's stands between them.
    EXPECT_EQ(reopened, (std::vector<std::pair<V, std::string>>{{{"https://a/", "https://b/"}, ff},
                                                                {{"https://c/"}, chromium}}));
    EXPECT_TRUE(apps.placed.empty());
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(apps.activated.empty()) << "nothing is activated at once";

    clock.advance(1.59);
    EXPECT_FALSE(hub().alert());
    clock.advance(0.02);
    ASSERT_EQ(apps.placed.size(), 1u);
    EXPECT_EQ(apps.placed[0], (std::pair<std::uint32_t, geo::Rect>{2, {50, 60, 700, 500}}));
    EXPECT_EQ(apps.activated, V{"org.gnome.gedit"}) << "the desk's first app other than the program";
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Study is back");
    EXPECT_EQ(hub().alert()->detail, "2 apps · 3 tabs · 1 windows in place · not installed: Alpha, Beta");
    EXPECT_EQ(hub().alert()->symbol, "sun.max.fill");
    EXPECT_EQ(hub().alert()->duration, 6);
    EXPECT_EQ(hub().alert()->sound, std::optional<std::string>("Glass"));
    EXPECT_TRUE(hub().alert()->actions.empty());
    EXPECT_EQ(hub().flareKind(), HaloKind::spectrum);
    EXPECT_EQ(hub().mood(), Mood::happy);
}

// The item is filed under D, the id deskOf gives, which is what makes the count of 1 and the
// button appear. The desk has no saved windows, so the part about windows is absent. The button
// opens the tray with its filter set to the desk.
TEST_F(DesksFixture, ResumeOffersTheTrayWhenItemsAreFiledUnderTheDesk) {
    CaptureItem item;
    item.id = "I";
    item.kind = CaptureItem::Kind::text;
    item.title = "note";
    item.text = "note";
    store().add({item});
    store().file("I", std::string("D"));
    apps.listed = {listed("org.gnome.gedit", "Text Editor", {})};
    desks().restore(deskOf({{"org.gnome.gedit", "Text Editor", {}}}, {{ff, "https://a/", "A"}}), std::nullopt,
                    false);
    clock.advance(1.61);
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->detail, "1 apps · 1 tabs · 1 in the tray");
    ASSERT_EQ(hub().alert()->actions.size(), 1u);
    EXPECT_EQ(hub().alert()->actions[0].title, "Open tray");
    EXPECT_TRUE(hub().alert()->actions[0].primary);
    hub().runAlertAction(0);
    EXPECT_EQ(hub().trayFilter(), std::optional<std::string>("D"));
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_EQ(hub().phase(), Phase::open);
}

// A value given by the caller wins over the setting, and nullopt lets the setting decide. Spared
// are the desk's editor, Firefox because a saved tab belongs to it, the program itself, Finder and
// the entry that is not regular. xclock has no id, so it is hidden by its name.
TEST_F(DesksFixture, HidingFollowsTheSettingUnlessTheCallerDecides) {
    struct Case {
        const char* label;
        bool setting;
        std::optional<bool> hideOthers;
        V hidden;
    };
    const std::vector<Case> cases{
        {"setting off", false, std::nullopt, {}},
        {"setting on", true, std::nullopt, {"org.gnome.Calculator", "xclock"}},
        {"the caller says no", true, false, {}},
        {"the caller says yes", false, true, {"org.gnome.Calculator", "xclock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hub().update([&](TuloConfig& config) { config.hideOthersOnRestore = c.setting; });
        apps.hidden.clear();
        apps.listed = {listed("org.gnome.gedit", "Text Editor", {}),     listed(ff, "Firefox", {}),
                       listed("org.gnome.Calculator", "Calculator", {}), listed(own, "Tulo", {}),
                       listed("com.apple.finder", "Finder", {}),         listed("", "xclock", {}),
                       listed("org.example.panel", "Panel", {}, false)};
        desks().restore(deskOf({{"org.gnome.gedit", "Text Editor", {}}}, {{ff, "https://a/", "A"}}),
                        c.hideOthers, true);
        EXPECT_EQ(apps.hidden, c.hidden);
    }
}

// Quiet drops the alert, the flare and the mood, while placing, activating and the note to smart
// mode go on. Two seconds lie past the delay of about 1.6.
TEST_F(DesksFixture, AQuietResumeReportsNothing) {
    apps.listed = {listed("org.gnome.gedit", "Text Editor", {window(2, "a", {0, 0, 600, 400})})};
    const base::WallTime flareBefore = hub().flareAt();
    desks().restore(deskOf({{"org.gnome.gedit", "Text Editor", {{10, 10, 500, 400, "a"}}}}), false, true);
    clock.advance(2);
    EXPECT_EQ(apps.placed.size(), 1u) << "it still puts the windows back";
    EXPECT_EQ(apps.activated, V{"org.gnome.gedit"});
    EXPECT_FALSE(hub().alert());
    EXPECT_EQ(hub().flareAt(), flareBefore);
    EXPECT_NE(hub().mood(), Mood::happy);
    EXPECT_EQ(resumed.size(), 1u) << "counted for smart mode all the same";
}

// A live window serves one saved window. In the second list the empty title takes window 1, Drafts
// finds window 3 by title, and "x", which matches nothing, gets window 2, the one left. A saved
// frame on no screen is neither placed nor counted, hence 2 of 3 in the first list.
TEST_F(DesksFixture, SavedWindowsFindTheirLiveOnesByTitleThenOrder) {
    apps.listed = {listed("org.gnome.Evolution", "Mail",
                          {window(1, "Notes", {0, 0, 300, 300}), window(2, "Inbox", {0, 0, 300, 300}),
                           window(3, "Drafts", {0, 0, 300, 300})})};
    const std::vector<AppRecord> saved{
        {"org.gnome.Evolution",
         "Mail",
         {{100, 100, 800, 600, "Inbox"}, {200, 200, 800, 600, "Notes"}, {-5000, 0, 800, 600, "Drafts"}}}};
    EXPECT_EQ(desks().placeWindows(saved), 2);
    EXPECT_EQ(apps.placed, (std::vector<std::pair<std::uint32_t, geo::Rect>>{{2, {100, 100, 800, 600}},
                                                                             {1, {200, 200, 800, 600}}}))
        << "Drafts lies on no screen and stays where it is";

    apps.placed.clear();
    const std::vector<AppRecord> untitled{
        {"org.gnome.Evolution",
         "Mail",
         {{0, 0, 400, 400, ""}, {0, 0, 400, 400, "Drafts"}, {0, 0, 400, 400, "x"}}}};
    EXPECT_EQ(desks().placeWindows(untitled), 3);
    EXPECT_EQ(apps.placed[0].first, 1u) << "an empty title takes the first live window";
    EXPECT_EQ(apps.placed[1].first, 3u);
    EXPECT_EQ(apps.placed[2].first, 2u);

    trusted = false;
    EXPECT_EQ(desks().placeWindows(saved), 0);
    trusted = true;
    screens.list.clear();
    EXPECT_EQ(desks().placeWindows(saved), 0);
}

// ---- reopening pages ----

struct ReopenFixture : ::testing::Test {
    base::ManualScheduler clock;
    platform::FakeApps apps;
    std::vector<TabRecord> open;
    std::vector<double> asked; // when the open tabs were read
    std::vector<std::pair<V, std::string>> windows;
    // Whether opening a window succeeds; false sends the reopener to the browser's desktop entry.
    bool windowStarts = true;
    // Declared last, as its callbacks and references use the members above.
    automation::PageReopen reopen{automation::PageReopen::Deps{
        apps, clock,
        [this](const std::string&, std::function<void(std::vector<TabRecord>)> done) {
            asked.push_back(clock.monotonic());
            done(open);
        },
        [this](const V& urls, const std::string& browser) {
            windows.emplace_back(urls, browser);
            return windowStarts;
        }}};
};

// Of five addresses two remain: a.example is open already, as case and a trailing slash do not
// count, and the script link and the text that is no address are dropped. Those that remain keep
// their own spelling, "/#" included. A running browser needs no wait, so the tabs are read at t0.
TEST_F(ReopenFixture, ARunningBrowserGetsTheMissingPagesAtOnce) {
    apps.running = {ff};
    open = {{ff, "HTTPS://A.example/", "A"}};
    const double t0 = clock.monotonic();
    reopen.reopen(
        {"https://a.example", "https://b.example/#", "javascript:alert(1)", "not a url", "https://c/"}, ff);
    clock.advance(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], t0);
    EXPECT_TRUE(apps.launched.empty());
    EXPECT_EQ(windows, (std::vector<std::pair<V, std::string>>{{{"https://b.example/#", "https://c/"}, ff}}));

    windows.clear();
    open = {{ff, "https://b.example", ""}, {ff, "https://c", ""}, {ff, "https://a.example", ""}};
    reopen.reopen({"https://a.example", "https://b.example/", "https://c/"}, ff);
    clock.advance(0);
    EXPECT_TRUE(windows.empty()) << "everything is open already";
}

TEST_F(ReopenFixture, AStartedBrowserIsPolledThenServed) {
    struct Case {
        const char* label;
        int upAfterPolls; // -1: never
        double openedAt;
    };
    const std::vector<Case> cases{
        {"up at the first look", 0, 1.5},
        {"up at the third poll", 3, 1.5},
        {"never up", -1, 12 * 0.5 + 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        apps.running.clear();
        apps.launched.clear();
        apps.installable = {chromium};
        asked.clear();
        windows.clear();
        // Up at the first look: it came up while being started.
        apps.launching = [&](const std::string& id) {
            if (c.upAfterPolls == 0) apps.running = {id};
        };
        const double t0 = clock.monotonic();
        reopen.reopen({"https://a/", "https://b/"}, chromium);
        ASSERT_EQ(apps.launched.size(), 1u);
        // Fourteen steps reach 7 seconds and the advance after the loop 9, past the 7.5 of the
        // slowest case. The browser is marked as running before the step whose poll should see it.
        for (int poll = 1; poll <= 14 && asked.empty(); ++poll) {
            if (poll == c.upAfterPolls) apps.running = {chromium};
            clock.advance(0.5);
        }
        clock.advance(2);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_DOUBLE_EQ(asked[0] - t0, c.upAfterPolls > 0 ? c.upAfterPolls * 0.5 : c.openedAt);
        EXPECT_EQ(windows.size(), 1u);
    }
}

// Two polls miss and the third, 1.5 seconds in, sees the browser; the tabs are read in that same
// step, with no further wait.
TEST_F(ReopenFixture, APollSeesTheBrowserAndOpensAtOnce) {
    apps.installable = {chromium};
    reopen.reopen({"https://a/"}, chromium);
    clock.advance(0.5);
    clock.advance(0.5);
    apps.running = {chromium};
    clock.advance(0.5);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_DOUBLE_EQ(asked[0], clock.monotonic());
}

// When the window cannot be opened, both pages go to the browser's desktop entry in a single
// launch. In the second half the browser runs but has no installed entry, so there is nothing to
// fall back to.
TEST_F(ReopenFixture, ANewWindowThatCannotStartFallsBackToTheEntry) {
    apps.running = {chromium};
    apps.installable = {chromium};
    windowStarts = false;
    reopen.reopen({"https://a/", "https://b/"}, chromium);
    clock.advance(0);
    ASSERT_EQ(apps.launched.size(), 1u);
    EXPECT_EQ(apps.launched[0], (std::pair<std::string, V>{chromium, {"https://a/", "https://b/"}}));

    apps.launched.clear();
    apps.running = {"org.example.gone"};
    apps.installable.clear();
    reopen.reopen({"https://a/"}, "org.example.gone");
    clock.advance(0);
    EXPECT_TRUE(apps.launched.empty()) << "a browser that is not installed opens nothing";
}

// ---- recipes ----

struct RecipeFixture : DesksFixture {
    RecordingFocus focus;
    RecordingAwake awake;
    V opened;
    std::unique_ptr<automation::RecipeRunner> runner;

    void SetUp() override {
        DesksFixture::SetUp();
        // The runner gets fakes.desks, not the Desks of the base fixture, so a workspace step
        // shows up in the log and hides or places nothing by itself; the hiding and launching seen
        // in apps come from the runner.
        runner = std::make_unique<automation::RecipeRunner>(automation::RecipeRunner::Deps{
            hub(), apps, [this]() -> Store& { return store(); }, fakes.desks, fakes.keys, focus, fakes.onAir,
            awake, [this](const std::string& url) { opened.push_back(url); }, own});
        platform::DesktopEntry calendar;
        calendar.id = "org.gnome.Calendar";
        calendar.type = "Application";
        calendar.names = {"Calendar", "Kalender"};
        platform::DesktopEntry notes;
        notes.id = "org.gnome.Notes";
        notes.type = "Application";
        notes.names = {"Notes"};
        // A twin of Notes, first in the list and installable, so that its hidden flag is what
        // keeps it from being picked.
        platform::DesktopEntry hiddenNotes = notes;
        hiddenNotes.id = "hidden-notes";
        hiddenNotes.hidden = true;
        apps.entryList = {hiddenNotes, calendar, notes};
        apps.installable = {"org.gnome.Calendar", "org.gnome.Notes", "hidden-notes", "org.gnome.gedit"};
    }
    // The name and symbol are what the runner's alert shows as title and icon.
    static Recipe recipe(std::vector<RecipeStep> steps) {
        return {"r1", "Study", "book.fill", std::move(steps)};
    }
    V launchedIds() {
        V out;
        for (const auto& l : apps.launched)
            out.push_back(l.first);
        return out;
    }
};

// The desk is found although the step has spaces around the name and a small first letter. The
// editor and Firefox belong to the desk, the latter through its tab, so the calculator is the one
// hidden. The runner adds no alert of its own after a resumed desk.
TEST_F(RecipeFixture, StudyResumesTheDeskHidesTheRestAndFocuses) {
    Workspace uni = deskOf({{"org.gnome.gedit", "Text Editor", {}}}, {{ff, "https://u/", "U"}});
    uni.name = "University";
    store().upsert(uni);
    apps.listed = {listed("org.gnome.gedit", "Text Editor", {}), listed(ff, "Firefox", {}),
                   listed("org.gnome.Calculator", "Calculator", {}), listed(own, "Tulo", {})};
    runner->run(recipe({{"workspace", " university "}, {"hideOthers", ""}, {"focus", "50"}}));
    EXPECT_EQ(fakes.log.count("desks.restore"), 1);
    EXPECT_EQ(apps.hidden, V{"org.gnome.Calculator"});
    EXPECT_EQ(focus.started, std::vector<int>{50});
    EXPECT_FALSE(hub().alert()) << "the desk's own report is the report";
    EXPECT_EQ(hub().mood(), Mood::happy);
}

// With no desk found, the app in front is the one spared, so Firefox stays and the editor is
// hidden. The failed step does not stop the run: the focus session starts, and the error is shown
// in red for 5 seconds, not the 3 of a run without errors.
TEST_F(RecipeFixture, StudyWithoutTheDeskKeepsTheFrontAppAndSaysWhy) {
    apps.front = platform::RunningApp{ff, "Firefox", std::nullopt, platform::AppKind::firefox, ""};
    apps.listed = {listed("org.gnome.gedit", "Text Editor", {}), listed(ff, "Firefox", {})};
    runner->run(recipe({{"workspace", "University"}, {"hideOthers", ""}, {"focus", "50"}}));
    EXPECT_EQ(fakes.log.count("desks.restore"), 0);
    EXPECT_EQ(apps.hidden, V{"org.gnome.gedit"});
    EXPECT_EQ(focus.started, std::vector<int>{50});
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Study");
    EXPECT_EQ(hub().alert()->detail, "No desk called University yet. Freeze one with ⌃⌥Z.");
    EXPECT_EQ(hub().alert()->tint, Look::red());
    EXPECT_EQ(hub().alert()->duration, 5);
}

// "notes.app" loses its ending and is compared without case, while the report keeps the text as
// typed.
TEST_F(RecipeFixture, AppsByNameAndMuteReportTheDescription) {
    runner->run(recipe({{"app", "Calendar"}, {"app", "notes.app"}, {"mute", "on"}}));
    EXPECT_EQ(launchedIds(), (V{"org.gnome.Calendar", "org.gnome.Notes"}))
        << "the hidden entry is never picked";
    EXPECT_EQ(fakes.log.count("onAir.setMuted on"), 1);
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->detail, "Calendar · notes.app · mute");
    EXPECT_EQ(hub().alert()->duration, 3);
    EXPECT_EQ(hub().alert()->tint, hub().accent());
    EXPECT_EQ(hub().alert()->symbol, "book.fill");
}

// A value may be an entry's id or one of its names in any case, with or without .app at the end.
// Paths and values that start with a dot are refused. openApp returns the id it launched, or
// nullopt when it launched nothing.
TEST_F(RecipeFixture, AppStepsFindOnlyInstalledEntriesAndReportTheFirstFailure) {
    struct Case {
        const char* value;
        std::optional<std::string> launched;
    };
    for (const Case& c : std::vector<Case>{{"org.gnome.gedit", "org.gnome.gedit"},
                                           {"KALENDER", "org.gnome.Calendar"},
                                           {"org.gnome.Calendar.app", "org.gnome.Calendar"},
                                           {"com.example.Missing", std::nullopt},
                                           {"../bin/sh", std::nullopt},
                                           {"/usr/bin/xterm", std::nullopt},
                                           {".hidden", std::nullopt},
                                           {std::string("Notes\x01").c_str(), std::nullopt}}) {
        apps.launched.clear();
        EXPECT_EQ(runner->openApp(c.value), c.launched) << c.value;
        EXPECT_EQ(apps.launched.size(), c.launched ? 1u : 0u) << c.value;
    }
    // Two steps fail here, the app and the desk; the first failure is the one reported, and Notes
    // is still started.
    runner->run(recipe({{"app", "com.example.Missing"}, {"workspace", "Nowhere"}, {"app", "Notes"}}));
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->detail, "Couldn't find com.example.Missing");
    EXPECT_EQ(launchedIds().back(), "org.gnome.Notes") << "the run goes on after a failure";
    EXPECT_EQ(alertTitles().size(), 1u) << "later errors are not shown";
}

// "abc" falls back to the 33 set here, 0.1 is raised to 0.25, and an empty or nan value starts
// awake without hours. The shortcut is trimmed. An address without a scheme gets https, links with
// the app's own scheme are refused in any case, and the broken one is dropped. "Focus" with a
// capital is no known kind, so a single session is recorded.
TEST_F(RecipeFixture, StepValuesReachTheirServices) {
    hub().update([](TuloConfig& c) { c.focusMinutes = 33; });
    runner->run(recipe({{"focus", "abc"},
                        {"awake", "0.1"},
                        {"awake", ""},
                        {"awake", "nan"},
                        {"mute", "Off"},
                        {"shortcut", " cmd+k "},
                        {"url", "example.com/x"},
                        {"url", "https://docs.example.com/a"},
                        {"url", "TULO://recipe/study"},
                        {"url", "tulo:settings"},
                        {"url", "ht tp://bad"},
                        {"Focus", "5"}}));
    EXPECT_EQ(focus.started, std::vector<int>{33});
    EXPECT_EQ(awake.started, (std::vector<std::optional<double>>{0.25, std::nullopt, std::nullopt}));
    EXPECT_EQ(fakes.log.count("onAir.setMuted off"), 1);
    EXPECT_EQ(fakes.log.count("keys.press cmd+k"), 1);
    EXPECT_EQ(opened, (V{"https://example.com/x", "https://docs.example.com/a"}))
        << "the app's own links are refused";
}

} // namespace
