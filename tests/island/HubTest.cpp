// The hub's state machine: opening and collapsing, the idle rule, settings, live items, captures.
#include "shell/ConfigStore.h"
#include "shell/style/Accent.h"
#include "island/HubFixture.h"

using testing_support::HubFixture;
using testing_support::liveItem;

namespace {

class HubTest : public HubFixture {};

TEST_F(HubTest, StartsCompactWithLoadedSettingsAndGeometry) {
    TuloConfig stored;
    stored.accent = "#FF5A5F";
    stored.placement = "below";
    // SetUp() has already built a hub from empty defaults, so the record only takes effect in the
    // hub that makeHub() builds next.
    ConfigStore::save(defaults, stored);
    geometryValue.below = true;
    makeHub();
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_EQ(hub().tab(), Tab::now);
    EXPECT_EQ(hub().config().placement, "below");
    EXPECT_EQ(hub().accent(), Color::hex("#FF5A5F"));
    EXPECT_TRUE(hub().geometry().below);
    EXPECT_EQ(hub().ignite(), 1.0);
    EXPECT_EQ(hub().tick(), clock.now());
}

TEST_F(HubTest, TicksEverySecondAndFansOut) {
    int ticks = 0;
    QObject::connect(&hub(), &Hub::tickChanged, [&] { ++ticks; });
    clock.advance(0.999);
    EXPECT_EQ(ticks, 0);
    clock.advance(0.001);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(hub().tick(), clock.now());
    clock.advance(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(engine.ticks(), 3);
    EXPECT_EQ(fakes.log.count("focus.tick"), 3);
}

// Opened by a tap at a whole second, so a tick lands exactly 12 s later.
TEST_F(HubTest, IdleRuleCollapsesOnlyStrictlyAfterTwelveSeconds) {
    clock.advance(1);
    hub().open(true);
    clock.advance(12); // tick at 13: exactly 12 s
    EXPECT_EQ(hub().phase(), Phase::open);
    clock.advance(1); // tick at 14
    EXPECT_EQ(hub().phase(), Phase::compact);
}

// The limit is tested only on the whole-second ticks, so the real delay depends on the moment of
// opening: 13 s for a panel opened at 1 s, but 12.001 s for one opened at 0.999 s.
TEST_F(HubTest, IdleRuleJustOverTwelveSecondsCollapses) {
    clock.advance(0.999);
    hub().open(true);
    clock.advance(12.001); // the tick at 13 sees 12.001 s
    EXPECT_EQ(hub().phase(), Phase::compact);
}

// Thirty seconds is far beyond the limit, so each condition has to hold the panel open by itself.
// Three of the cases open it explicitly, because a hover open alone would already exempt it.
TEST_F(HubTest, IdleRuleSparesHoverOpensPointerSheetAndReading) {
    struct Case {
        const char* name;
        std::function<void(Hub&)> setup;
    };
    const std::vector<Case> cases{
        {"opened by hover", [](Hub& h) { h.open(false); }},
        {"pointer over it",
         [](Hub& h) {
             h.open(true);
             h.hover(true);
         }},
        {"capture sheet",
         [](Hub& h) {
             h.open(true);
             h.setSheet({"a"});
         }},
        {"reading text",
         [](Hub& h) {
             h.open(true);
             h.setLensBusy(true);
         }},
    };
    for (const auto& c : cases) {
        makeHub();
        c.setup(hub());
        clock.advance(30);
        EXPECT_EQ(hub().phase(), Phase::open) << c.name;
    }
}

TEST_F(HubTest, TouchRestartsTheIdleTime) {
    clock.advance(1);
    hub().open(true);
    clock.advance(10);
    // The touch at 11 s moves the start of the count. The tick at 23 s sees exactly 12 s and
    // spares the panel; the one at 24 s closes it.
    hub().touched();
    clock.advance(12);
    EXPECT_EQ(hub().phase(), Phase::open);
    clock.advance(1);
    EXPECT_EQ(hub().phase(), Phase::compact);
}

// An explicit open is remembered until the panel collapses, and a hover open over it does not
// weaken that. After a collapse the memory is gone, so the next hover open is exempt from the idle
// rule.
TEST_F(HubTest, HoverOpenKeepsAnExplicitPanelExplicitButNotOtherwise) {
    hub().open(true);
    hub().open(false); // a hover open over a tapped panel
    clock.advance(20);
    EXPECT_EQ(hub().phase(), Phase::compact) << "still closed by the idle rule";

    makeHub();
    hub().open(true);
    hub().collapse();
    hub().open(false); // from compact: a hover open
    clock.advance(20);
    EXPECT_EQ(hub().phase(), Phase::open);
}

TEST_F(HubTest, OpenNamesATabWithTheSpringAndKeepsItOtherwise) {
    hub().open(true, Tab::spaces);
    EXPECT_EQ(hub().tab(), Tab::spaces);
    EXPECT_EQ(hub().animation("tab"), AnimationHint::spring());
    EXPECT_EQ(hub().animation("phase"), AnimationHint::spring());
    hub().collapse();
    hub().open(true);
    EXPECT_EQ(hub().tab(), Tab::spaces);
    // The hint describes the latest change of the tab, so a plain setTab() has to replace the
    // spring left by open().
    hub().setTab(Tab::now); // the tab bar: no spring
    EXPECT_EQ(hub().animation("tab"), AnimationHint::none());
}

TEST_F(HubTest, PhaseChangesRunLayoutOnceAndSamePhaseDoesNothing) {
    int phaseSignals = 0;
    QObject::connect(&hub(), &Hub::phaseChanged, [&] { ++phaseSignals; });
    hub().open(true);
    hub().open(true);
    EXPECT_EQ(phaseSignals, 1);
    EXPECT_EQ(layouts, 1);
}

// While dictation is active in the listen phase, collapse() gives up before it changes anything,
// and toggle() meets the same refusal. Once dictation has ended the same call goes through and
// clears the lens text too.
TEST_F(HubTest, CollapseDuringListenWaitsForDictationToEnd) {
    hub().setListening(true);
    hub().setLensText("read");
    fakes.dictation.activeValue = true;
    hub().collapse();
    EXPECT_EQ(hub().phase(), Phase::listen);
    EXPECT_EQ(hub().lensText(), "read") << "not even the lens text is touched";
    hub().toggle();
    EXPECT_EQ(hub().phase(), Phase::listen);
    fakes.dictation.activeValue = false;
    hub().toggle();
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_FALSE(hub().lensText());
}

TEST_F(HubTest, CollapseEmptiesTheSheetOnlyFromTheOpenPanel) {
    hub().setSheet({"a"});
    hub().open(true);
    hub().collapse();
    EXPECT_TRUE(hub().sheet().empty());

    hub().setSheet({"b"});
    // The sheet is kept because the collapse starts from the drop phase and not from the open
    // panel.
    hub().beginDrop(); // any phase but open keeps it
    hub().collapse();
    EXPECT_EQ(hub().sheet(), std::vector<std::string>{"b"});
}

TEST_F(HubTest, ToggleCollapsesEveryPhaseButCompact) {
    hub().toggle();
    EXPECT_EQ(hub().phase(), Phase::open);
    hub().toggle();
    EXPECT_EQ(hub().phase(), Phase::compact);
    hub().beginDrop();
    hub().toggle();
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(HubTest, UpdateAlwaysSavesRefreshesAndTellsTheEngine) {
    // Building the hub reads the geometry as well, so the test counts from here. Layouts can be
    // counted from zero, because the fixture sets onLayout only after the hub is built.
    const int readsBefore = geometryReads;
    // Changes nothing on purpose: saving and refreshing do not depend on whether the record
    // differs.
    hub().update([](TuloConfig&) {});
    EXPECT_TRUE(defaults.data(ConfigStore::key).has_value());
    EXPECT_EQ(geometryReads, readsBefore + 1);
    EXPECT_EQ(fakes.log.count("arrivals.refresh"), 1);
    EXPECT_EQ(fakes.log.count("focus.updateGlow"), 1);
    EXPECT_EQ(layouts, 1);
}

TEST_F(HubTest, ApplySetsTheAccentBeforeViewsHearOfTheRecord) {
    Color seen;
    // Reads the global accent at the very moment the signal arrives. If apply() announced the
    // record first, views redrawing on it would pick up the previous colour.
    QObject::connect(&hub(), &Hub::configChanged, [&] { seen = Accent::color(); });
    TuloConfig c;
    c.accent = "#5BE3A0";
    c.placement = "right";
    std::string placementAsked;
    hub().apply(c);
    EXPECT_EQ(seen, Color::hex("#5BE3A0"));
    EXPECT_EQ(ConfigStore::load(defaults).placement, "right");
}

// The sort has to be stable: watch and awake share priority 40 and must stay in the order in which
// they were gathered.
TEST_F(HubTest, LivesSortByPriorityKeepingGatherOrderForTies) {
    fakes.music.item = liveItem("music", 5);
    fakes.watch.item = liveItem("watch", 40);
    fakes.awake.item = liveItem("awake", 40); // a tie with watch, gathered after it
    fakes.dictation.item = liveItem("dictation", 120);
    std::vector<std::string> ids;
    for (const auto& item : hub().lives())
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"dictation", "watch", "awake", "music"}));
}

TEST_F(HubTest, CurrentLiveClampsAnIndexPastTheEnd) {
    EXPECT_FALSE(hub().currentLive());
    fakes.focus.item = liveItem("focus", 50);
    fakes.music.item = liveItem("music", 5);
    fakes.watch.item = liveItem("watch", 40);
    for (int i = 0; i < 5; ++i)
        hub().flipLive(+1);   // 5 steps over 3 items: index 2
    fakes.watch.item.reset(); // two left, index 2 is past the end
    // Focus and music remain, at 0 and 1. The stale index 2 is held to the last item, which is
    // music, instead of reading past the list.
    ASSERT_TRUE(hub().currentLive());
    EXPECT_EQ(hub().currentLive()->id, "music");
}

TEST_F(HubTest, FlipLiveWrapsBothWaysAndIgnoresASingleItem) {
    fakes.focus.item = liveItem("focus", 50);
    hub().flipLive(+1);
    EXPECT_EQ(hub().liveIndex(), 0);
    EXPECT_TRUE(haptics.performed.empty()) << "no haptic for one item";

    fakes.music.item = liveItem("music", 5);
    fakes.watch.item = liveItem("watch", 40);
    // From 0 a step back lands on 2, the last of three, and a step forward from there returns to
    // 0. Each real step plays one haptic, hence two in all.
    hub().flipLive(-1);
    EXPECT_EQ(hub().liveIndex(), 2);
    hub().flipLive(+1);
    EXPECT_EQ(hub().liveIndex(), 0);
    EXPECT_EQ(haptics.performed.size(), 2u);
    EXPECT_EQ(hub().animation("liveIndex"), AnimationHint::spring());
}

TEST_F(HubTest, CapturedDuringADropOpensTheTrayWithTheSheet) {
    hub().beginDrop();
    hub().setDropTargeted(true);
    // Leaves the drop's delayed return to compact pending. It falls due half a second later, after
    // captured() has opened the tray, and must leave the open panel alone.
    hub().endDropSoon();
    hub().captured({"one", "two"});
    clock.advance(1); // past the drop's end
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_EQ(hub().sheet(), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(hub().dropTargeted());
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_EQ(hub().flareKind(), HaloKind::calm);
    // Together with the second before, this is well past the 12 s idle limit.
    clock.advance(20);
    EXPECT_EQ(hub().phase(), Phase::open) << "the sheet keeps it open";
}

TEST_F(HubTest, DragEndingElsewhereReturnsToCompactHalfASecondLater) {
    hub().beginDrop();
    hub().endDropSoon();
    clock.advance(0.49);
    EXPECT_EQ(hub().phase(), Phase::drop);
    clock.advance(0.01);
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(HubTest, BeginDropIgnoredOutsideCompact) {
    hub().open(true);
    hub().beginDrop();
    EXPECT_EQ(hub().phase(), Phase::open);
}

} // namespace
