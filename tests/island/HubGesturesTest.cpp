// The hub's pointer rules in virtual time: hover opening and closing at their delays, taps, and
// the recipe strip's close after the pointer leaves.
#include "island/HubFixture.h"

using testing_support::HubFixture;

namespace {

class HubGestures : public HubFixture {
protected:
    bool buttonDown = false;
    void SetUp() override {
        HubFixture::SetUp();
        hub().mouseButtonsDown = [this] { return buttonDown; };
    }
    // A press that starts and ends at these root points, `held` seconds apart.
    void press(QPointF from, QPointF to, double held) {
        hub().pressChanged(from, from);
        clock.advance(held);
        hub().pressChanged(to, from);
        hub().pressEnded(to);
    }
};

TEST_F(HubGestures, RestingOnTheCompactIslandOpensItAfterTheDelay) {
    using Step = std::function<void(Hub&, bool& buttonDown)>;
    struct Case {
        const char* name;
        Step before; // before the pointer enters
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
    hub().pressCancelled();
    clock.advance(5);
    EXPECT_EQ(hub().phase(), Phase::compact);
    press({500, 10}, {500, 10}, 0.1);
    EXPECT_EQ(hub().phase(), Phase::open);
}

} // namespace
