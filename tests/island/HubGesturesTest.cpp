// The hub's pointer rules in virtual time: hover opening and closing at their delays, taps and
// holds, the recipe strip picked by sliding, swipes and pinches.
#include "island/HubFixture.h"

using testing_support::HubFixture;
using testing_support::liveItem;

namespace {

class HubGestures : public HubFixture {
protected:
    bool buttonDown = false;
    void SetUp() override {
        HubFixture::SetUp();
        // The probe sits on the hub object, so a test that calls makeHub() and still needs it has
        // to install it again.
        hub().mouseButtonsDown = [this] { return buttonDown; };
    }
    // A press that starts and ends at these root points, `held` seconds apart.
    void press(QPointF from, QPointF to, double held) {
        hub().pressChanged(from, from);
        clock.advance(held);
        hub().pressChanged(to, from);
        hub().pressEnded(to);
    }
    static Recipe recipe(std::string name) { return Recipe{name, name, "bolt", {}}; }
    void useRecipes(int n) {
        // Clears the list first, so the menu holds exactly n recipes named r0, r1 and so on,
        // whatever the settings held before.
        hub().update([n](TuloConfig& c) {
            c.recipes.clear();
            for (int i = 0; i < n; ++i)
                c.recipes.push_back(recipe("r" + std::to_string(i)));
        });
    }
    // A 200 x 32 cut-out over a 1000-point-wide root: the strip is 640 wide, tiles 200 to 800.
    void stripGeometry(int recipes) {
        // The geometry is set before makeHub() so that the new hub starts with it, and the root
        // width after, because a new hub does not inherit it. With four recipes each tile is 600 /
        // 4 = 150 points wide.
        geometryValue.cut = {200, 32};
        makeHub();
        hub().setRootWidth(1000);
        useRecipes(recipes);
    }
    // The epoch of the wall clock, which flareAt() still returns while no flare has happened.
    base::WallTime neverFlared() const { return base::WallTime{}; }
};

TEST_F(HubGestures, RestingOnTheCompactIslandOpensItAfterTheDelay) {
    using Step = std::function<void(Hub&, bool& buttonDown)>;
    struct Case {
        const char* name;
        Step before; // before the pointer enters
        // Runs 0.1 s into the rest, halfway through the 0.2 s delay, so what it changes can only
        // count if the hub looks again when the delay ends.
        Step during; // while it rests
        Phase after;
    };
    const std::vector<Case> cases{
        {"plain rest", {}, {}, Phase::open},
        {"a button down when the delay ends", {}, [](Hub&, bool& down) { down = true; }, Phase::compact},
        {"an alert on screen when entering",
         [](Hub& h, bool&) { h.show(alert("hi", 30)); },
         {},
         Phase::compact},
        {"hover setting off",
         [](Hub& h, bool&) { h.update([](TuloConfig& c) { c.hoverOpens = false; }); },
         {},
         Phase::compact},
        {"a drag took the island meanwhile", {}, [](Hub& h, bool&) { h.beginDrop(); }, Phase::drop},
    };
    for (const auto& c : cases) {
        makeHub();
        buttonDown = false;
        hub().mouseButtonsDown = [this] { return buttonDown; };
        if (c.before) c.before(hub(), buttonDown);
        hub().hover(true);
        clock.advance(0.1);
        if (c.during) c.during(hub(), buttonDown);
        // 0.1 + 0.09 puts the clock at 0.19 s, just short of the delay; the last 0.01 s reaches
        // it. Checking on both sides pins the delay from below and above.
        clock.advance(0.09);
        EXPECT_NE(hub().phase(), Phase::open) << c.name << ": at 0.19 s";
        clock.advance(0.01);
        EXPECT_EQ(hub().phase(), c.after) << c.name << ": at 0.2 s";
    }
}

TEST_F(HubGestures, LeavingBeforeTheDelayOpensNothing) {
    hub().hover(true);
    clock.advance(0.19);
    hub().hover(false);
    // Long enough for a hover timer left running after the leave to fire and show itself.
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_FALSE(hub().hovering());
}

TEST_F(HubGestures, AHoverOpenedPanelClosesHalfASecondAfterTheLeave) {
    hub().hover(true);
    clock.advance(0.2);
    ASSERT_EQ(hub().phase(), Phase::open);
    hub().hover(false);
    clock.advance(0.49);
    EXPECT_EQ(hub().phase(), Phase::open);
    clock.advance(0.01);
    EXPECT_EQ(hub().phase(), Phase::compact);

    // Coming back within the half second keeps it open, for good while the pointer stays.
    hub().hover(true);
    // The pointer is away for 0.3 s of the 0.5 s allowed, so its return has to call off the
    // pending close. The 30 s that follow also exceed the 12 s idle limit, which spares a panel
    // opened by hover.
    clock.advance(0.2);
    hub().hover(false);
    clock.advance(0.3);
    hub().hover(true);
    clock.advance(30);
    EXPECT_EQ(hub().phase(), Phase::open);
}

TEST_F(HubGestures, PanelsOpenedExplicitlyOrShowingASheetStayWhenThePointerLeaves) {
    hub().open(true);
    hub().hover(true);
    hub().hover(false);
    // Five seconds lie between the half second after which a hover panel closes and the 12 s of
    // the idle rule, so a panel closed here could only have been closed by the leave.
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::open) << "a tap's panel waits for the idle rule";

    makeHub();
    hub().hover(true);
    clock.advance(0.2);
    hub().setSheet({"a"});
    hub().hover(false);
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::open) << "a capture sheet stays until it is done";
}

// A strip opened by a click closes 1.2 s after the leave, where a hover panel takes 0.5 s. A strip
// opened by a hold belongs to the press that raised it, so the pointer leaving does not close it;
// only this kind plays the level change haptic, and collapsing clears the mark again.
TEST_F(HubGestures, AClickedRecipeStripClosesAfterTheLongerDelayAHeldOneStays) {
    hub().showRecipes(false);
    hub().hover(true);
    hub().hover(false);
    clock.advance(1.19);
    EXPECT_EQ(hub().phase(), Phase::recipes);
    clock.advance(0.01);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_TRUE(haptics.performed.empty());

    hub().showRecipes(true);
    EXPECT_EQ(haptics.performed, std::vector{platform::Haptic::levelChange});
    EXPECT_TRUE(hub().recipesByHold());
    hub().hover(true);
    hub().hover(false);
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::recipes);
    hub().collapse();
    EXPECT_FALSE(hub().recipesByHold());
}

TEST_F(HubGestures, AQuickPressIsATapWhateverItsDistance) {
    // 30 points is more than twice the travel that spoils a hold, yet the press still counts as a
    // tap because it ended before the hold delay.
    press({500, 10}, {530, 10}, 0.3);
    EXPECT_EQ(hub().phase(), Phase::open);
    hub().hover(true);
    hub().hover(false);
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::open) << "opened by a tap, not by hover";

    makeHub();
    press({500, 10}, {500, 10}, 0.379);
    EXPECT_EQ(hub().phase(), Phase::open);

    makeHub();
    // The hold falls due before the release, so the strip is up when the press ends and the
    // release closes it. Compact is thus reached by way of the recipes phase, not by doing
    // nothing.
    press({500, 10}, {500, 10}, Hub::holdDelay);
    EXPECT_EQ(hub().phase(), Phase::compact) << "held that long it is no tap";
}

TEST_F(HubGestures, APressOutsideCompactOrTakenAwayIsNoTap) {
    hub().beginDrop();
    press({500, 10}, {500, 10}, 0.1);
    EXPECT_EQ(hub().phase(), Phase::drop);

    // A press taken away long ago does not turn the next one into a hold.
    makeHub();
    hub().pressChanged({500, 10}, {500, 10});
    // Cancelling has to drop both the hold timer and the start time of the press. The 5 s wait
    // would let the first fire, and a start time kept from before would make the next 0.1 s press
    // look like one of 5.1 s.
    hub().pressCancelled();
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::compact);
    press({500, 10}, {500, 10}, 0.1);
    EXPECT_EQ(hub().phase(), Phase::open);
}

} // namespace

// The travel must stay under 14 points, and the furthest point reached counts, not the last one:
// going out 20 and coming back still spoils the hold. The diagonal case moves 7 on each axis,
// which is a distance of 9.9; adding the axes would give 14 and wrongly refuse it.
TEST_F(HubGestures, AHeldPressShowsTheStripOnlyWhenItStayedClose) {
    struct Case {
        const char* name;
        std::vector<QPointF> path; // points the press passes, from (500, 10)
        Phase after;
    };
    const std::vector<Case> cases{
        {"still", {}, Phase::recipes},
        {"13 points", {{513, 10}}, Phase::recipes},
        {"14 points", {{514, 10}}, Phase::compact},
        {"out 20 and back", {{520, 10}, {500, 10}}, Phase::compact},
        {"diagonal 9.9", {{507, 17}}, Phase::recipes},
    };
    for (const auto& c : cases) {
        makeHub();
        // The recorder belongs to the fixture and outlives the hub, so a haptic from an earlier
        // case would otherwise count in this one.
        haptics.performed.clear();
        const QPointF start{500, 10};
        hub().pressChanged(start, start);
        for (QPointF p : c.path)
            hub().pressChanged(p, start);
        clock.advance(0.379);
        EXPECT_EQ(hub().phase(), Phase::compact) << c.name << ": before the hold";
        clock.advance(0.001 + 1e-9); // virtual time is summed in doubles
        EXPECT_EQ(hub().phase(), c.after) << c.name;
        if (c.after == Phase::recipes) {
            EXPECT_TRUE(hub().recipesByHold()) << c.name;
            EXPECT_EQ(haptics.performed, std::vector{platform::Haptic::levelChange}) << c.name;
            EXPECT_TRUE(hub().pressEnabled()) << c.name << ": the same press picks the tile";
        } else {
            EXPECT_TRUE(haptics.performed.empty()) << c.name;
        }
    }
}

TEST_F(HubGestures, AHoldOutsideTheQuietCompactIslandShowsNothing) {
    hub().show(alert("hi", 30));
    EXPECT_FALSE(hub().pressEnabled());
    hub().open(true);
    hub().pressChanged({500, 10}, {500, 10});
    // Well past the hold delay, so the press had time to raise the strip if the open phase allowed
    // it.
    clock.advance(1);
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_FALSE(hub().pressEnabled());
    hub().showRecipes(false);
    EXPECT_FALSE(hub().pressEnabled()) << "a clicked strip is picked by clicks, not by the press";
}

// The index is the distance from the first tile's left edge divided by the tile width. At 349 that
// is 149 / 150, tile 0, and at 350 it is 1. At 800 the division gives 4, which is held to the last
// tile, 3, because the right edge still belongs to the strip. Seven recipes make five tiles of
// 120, so 799 falls on tile 4.
TEST_F(HubGestures, TileIndexFollowsTheStripUnderTheCutOut) {
    struct Case {
        double x, y;
        int recipes;
        std::optional<int> tile;
    };
    const std::vector<Case> cases{
        {500, 100, 0, std::nullopt}, // no recipes, no tiles
        {349, 100, 4, 0},
        {350, 100, 4, 1},
        {200, 100, 4, 0}, // both ends belong to the strip
        {800, 100, 4, 3},
        {199.9, 100, 4, std::nullopt},
        {800.1, 100, 4, std::nullopt},
        {300, 34, 4, std::nullopt}, // the cut's height + 2 is still the band
        {300, 35, 4, 0},
        {300, 187, 4, 0},
        {300, 188, 4, std::nullopt}, // below the slack under the strip
        {799, 100, 7, 4},            // seven recipes give five tiles
        {201, 100, 1, 0},
    };
    for (const auto& c : cases) {
        stripGeometry(c.recipes);
        EXPECT_EQ(hub().recipeIndex({c.x, c.y}), c.tile) << c.x << ", " << c.y << " with " << c.recipes;
    }
    // A wider cut widens the strip: 300 + 380 = 680, tiles 180 to 820.
    geometryValue.cut = {300, 32};
    makeHub();
    hub().setRootWidth(1000);
    useRecipes(4);
    // With the cut 200 wide the tiles began at 200 and 181 lay outside them. Here they begin at
    // 180, so 181 hits and 179 misses.
    EXPECT_EQ(hub().recipeIndex({181, 100}), 0);
    EXPECT_EQ(hub().recipeIndex({179, 100}), std::nullopt);
}

TEST_F(HubGestures, TheMenuIsTheFirstFiveRecipes) {
    useRecipes(7);
    const auto menu = hub().menuRecipes();
    ASSERT_EQ(menu.size(), 5u);
    for (std::size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(menu[i].name, "r" + std::to_string(i));
    useRecipes(3);
    EXPECT_EQ(hub().menuRecipes().size(), 3u);
}

TEST_F(HubGestures, RunningARecipeCollapsesFirstAndFlaresOnlyForATile) {
    useRecipes(5);
    hub().open(true);
    // Only 0 to 4 exist. An index outside them, on either side, still collapses the island but
    // neither runs a recipe nor flares.
    hub().runRecipe(7);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_TRUE(fakes.recipes.ran.empty());
    EXPECT_EQ(hub().flareAt(), neverFlared());
    hub().runRecipe(-1);
    EXPECT_TRUE(fakes.recipes.ran.empty());

    hub().showRecipes(false);
    fakes.log.calls.clear();
    // Writes into the log the fakes use, so layouts and the recipe run stand in one list and their
    // order can be compared. This replaces the fixture's callback, so `layouts` no longer counts
    // here.
    hub().onLayout = [&] { fakes.log.note(hub().phase() == Phase::compact ? "layout compact" : "layout"); };
    hub().runRecipe(2);
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"r2"});
    ASSERT_FALSE(fakes.log.calls.empty());
    // Only the first and last entries are compared, since a flare asks for a layout of its own
    // between the collapse and the run.
    EXPECT_EQ(fakes.log.calls.front(), "layout compact") << "the island is down before the recipe runs";
    EXPECT_EQ(fakes.log.calls.back(), "recipes.run");
    EXPECT_EQ(hub().flareAt(), clock.now());
    EXPECT_EQ(hub().flareKind(), HaloKind::spectrum);
}

TEST_F(HubGestures, HoldAndSlidePicksATileAndLettingGoRunsIt) {
    stripGeometry(4); // tiles of 150 from x 200
    const QPointF start{500, 20};
    hub().pressChanged(start, start);
    clock.advance(Hub::holdDelay);
    ASSERT_EQ(hub().phase(), Phase::recipes);
    // Removes the level change played when the strip came up, leaving only the steps made while
    // sliding.
    haptics.performed.clear();

    struct Step {
        QPointF at;
        std::optional<int> hover;
    };
    // With tiles of 150 from 200, x 260 gives 60 / 150, tile 0; 420 gives 220 / 150, tile 1; and
    // 560 gives 360 / 150, tile 2. Every step passes the same start point, as one unbroken press
    // does.
    const std::vector<Step> slide{
        {{500, 20}, std::nullopt}, // still in the band
        {{260, 80}, 0},
        {{300, 90}, 0}, // the same tile: no new step
        {{420, 90}, 1},
        {{100, 90}, std::nullopt}, // off the strip
        {{560, 90}, 2},
    };
    for (const auto& s : slide) {
        hub().pressChanged(s.at, start);
        EXPECT_EQ(hub().recipeHover(), s.hover) << s.at.x();
    }
    EXPECT_EQ(hub().animation("recipeHover"), AnimationHint::spring(0.25, 0.75));
    // A step onto a tile plays the small step; leaving the tiles does not.
    EXPECT_EQ(haptics.performed, std::vector<platform::Haptic>(3, platform::Haptic::alignment));
    EXPECT_EQ(hub().phase(), Phase::recipes) << "the hold's strip ignores the pointer leaving";

    hub().pressEnded({560, 90});
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"r2"});
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_EQ(hub().flareAt(), clock.now());
    EXPECT_FALSE(hub().recipeHover());
    EXPECT_FALSE(hub().recipesByHold());
}

TEST_F(HubGestures, LettingGoOutsideTheTilesOrLosingThePressRunsNothing) {
    stripGeometry(4);
    hub().pressChanged({500, 20}, {500, 20});
    clock.advance(Hub::holdDelay);
    ASSERT_EQ(hub().phase(), Phase::recipes);
    // The tiles end at 800, so x 900 is beside them although its height is right.
    hub().pressEnded({900, 90});
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_TRUE(fakes.recipes.ran.empty());

    // The grab lost mid-hold: the strip never comes, not even once the finger is up.
    hub().pressChanged({500, 20}, {500, 20});
    // The grab is lost at 0.2 s, before the hold is due, and the further 2 s would bring out a
    // timer that was not stopped.
    clock.advance(0.2);
    hub().pressCancelled();
    clock.advance(2);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_FALSE(hub().pressing());

    // Lost after the strip came: no release will pick from it, so it closes.
    hub().pressChanged({500, 20}, {500, 20});
    clock.advance(Hub::holdDelay);
    ASSERT_EQ(hub().phase(), Phase::recipes);
    hub().pressCancelled();
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_TRUE(fakes.recipes.ran.empty());
}

// Travel is summed over the calls and has to exceed a limit: 36 sideways, 42 downwards. So 20 + 17
// = 37 steps while a single 36 does not, and 30 + 13 = 43 opens. In the last case the sideways
// step wipes the 40 already travelled down; had it stayed, the 5 that follow would make 45 and
// open the panel.
TEST_F(HubGestures, SwipesStepTheLiveItemOrOpenOnlyInCompact) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> deltas; // dx, fingerDown
        Phase phase;
        int liveIndex;
    };
    // Three live items, shown from index 0: stepping back wraps to the last.
    const std::vector<Case> cases{
        {"right 37", {{20, 0}, {17, 0}}, Phase::compact, 2},
        {"left 37", {{-37, 0}}, Phase::compact, 1},
        {"right 36", {{36, 0}}, Phase::compact, 0},
        {"down 43", {{0, 30}, {0, 13}}, Phase::open, 0},
        {"down 42", {{0, 42}}, Phase::compact, 0},
        {"up 60", {{0, -60}}, Phase::compact, 0},
        {"a sideways step clears the downward sum", {{37, 40}, {0, 5}}, Phase::compact, 2},
    };
    for (const auto& c : cases) {
        makeHub();
        fakes.focus.item = liveItem("focus", 50);
        fakes.watch.item = liveItem("watch", 40);
        fakes.awake.item = liveItem("awake", 10);
        // The false says the gesture goes on, so the deltas of a case add up. The result tells
        // whether the island took the scroll, which in compact it does even when nothing comes of
        // it.
        for (auto [dx, down] : c.deltas)
            EXPECT_TRUE(hub().scrolled(dx, down, false)) << c.name;
        EXPECT_EQ(hub().phase(), c.phase) << c.name;
        EXPECT_EQ(hub().liveIndex(), c.liveIndex) << c.name;
    }
}

TEST_F(HubGestures, ScrollSumsLiveForOneGestureAndOnlyInCompact) {
    // The true ends the gesture and drops its 30. The next gesture needs 30 + 13 = 43 of its own
    // to pass 42.
    EXPECT_TRUE(hub().scrolled(0, 30, true));
    EXPECT_TRUE(hub().scrolled(0, 30, false));
    EXPECT_EQ(hub().phase(), Phase::compact) << "the first gesture's travel ended with it";
    EXPECT_TRUE(hub().scrolled(0, 13, false));
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_FALSE(hub().scrolled(0, 100, false)) << "the open panel's own views take it";
    EXPECT_FALSE(hub().scrolled(100, 0, false));
    hub().collapse();
    // Had the 43 from before survived the opening, this 1 would make 44 and open the panel again.
    EXPECT_TRUE(hub().scrolled(0, 1, false)) << "the sum restarted when it fired";
    EXPECT_EQ(hub().phase(), Phase::compact);
}

// A pinch acts once its sum passes 0.12 either way. Over the open panel 0.13 - 0.2 leaves -0.07,
// too little to close, while 0.13 - 0.26 leaves -0.13 and closes it.
TEST_F(HubGestures, PinchesOpenDesksOrClose) {
    struct Case {
        const char* name;
        bool openFirst;
        std::vector<double> steps;
        Phase after;
    };
    const std::vector<Case> cases{
        {"out 0.13 in compact", false, {0.07, 0.06}, Phase::open},
        {"out 0.12 in compact", false, {0.12}, Phase::compact},
        {"in 0.13 in compact", false, {-0.13}, Phase::compact},
        {"in 0.13 open", true, {-0.13}, Phase::compact},
        {"out 0.13 open", true, {0.13}, Phase::open},
        // Out over the open panel the sum ran on: coming back in must undo it first.
        {"out then in open", true, {0.13, -0.2}, Phase::open},
        {"out then in further open", true, {0.13, -0.26}, Phase::compact},
    };
    for (const auto& c : cases) {
        makeHub();
        if (c.openFirst) hub().open(true, Tab::tray);
        for (double m : c.steps)
            hub().pinched(m, false);
        EXPECT_EQ(hub().phase(), c.after) << c.name;
        // A new hub starts on Tab::now, so finding the spaces tab shows that the pinch chose it.
        if (!c.openFirst && c.after == Phase::open) {
            EXPECT_EQ(hub().tab(), Tab::spaces) << c.name;
        }
    }
    // An ended pinch forgets its sum; in compact a pinch in keeps summing until then.
    makeHub();
    hub().pinched(0.1, true);
    // Counts from zero, since the 0.1 before it ended its pinch; together they would make 0.2 and
    // open. The sum then runs 0.1, -0.4, 0.1 and finally 0.23, which is the first value past the
    // limit.
    hub().pinched(0.1, false);
    EXPECT_EQ(hub().phase(), Phase::compact);
    hub().pinched(-0.5, false);
    hub().pinched(0.5, false);
    EXPECT_EQ(hub().phase(), Phase::compact) << "-0.4 summed so far";
    hub().pinched(0.13, false);
    EXPECT_EQ(hub().phase(), Phase::open);
}
