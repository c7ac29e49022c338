// Start-up on fakes and virtual time: the services start, the sweep at 0.5 s and each branch of
// the greeting at 2.1 s.
#include "app/AppDelegate.h"
#include "island/HubFixture.h"

using testing_support::HubFixture;

namespace {

// Tests pick a start-up branch through the fakes, the defaults or the geometry, then call launch()
// and step the manual clock. The outcome is read from the calls the fakes noted and from the hub's
// mood and alert. Time moves only when a test advances it, so a deadline can be checked to the
// millisecond.
class GreetingTest : public HubFixture {
protected:
    std::unique_ptr<AppDelegate> delegate;

    // Kept out of SetUp() so that a test can arrange its branch first.
    void launch() {
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Parts{hub(), engine, fakes.neighbours, clock, defaults});
        delegate->applicationDidFinishLaunching(false);
    }
};

TEST_F(GreetingTest, LaunchStartsTheServicesThenSweepsAtHalfASecond) {
    launch();
    EXPECT_EQ(fakes.log.calls.front(), "store.start");
    EXPECT_EQ(fakes.log.count("focus.updateGlow"), 1);
    clock.advance(0.499);
    EXPECT_FALSE(hub().igniting());
    clock.advance(0.001);
    EXPECT_TRUE(hub().igniting());
}

TEST_F(GreetingTest, AppThatShouldMoveOnlyOffersTheMove) {
    fakes.shell.needsMoveValue = true;
    // An unadopted buddy would otherwise be met at 2.1 s, so the zero count of buddy.meet below
    // shows that the move wins.
    fakes.buddy.adopted = false;
    launch();
    clock.advance(2.1);
    EXPECT_EQ(fakes.log.count("mover.offer"), 1);
    EXPECT_EQ(hub().mood(), Mood::happy);
    clock.advance(2.4);
    EXPECT_EQ(hub().mood(), Mood::happy) << "happy for 2.5 s";
    clock.advance(5);
    EXPECT_EQ(fakes.log.count("buddy.meet"), 0);
    EXPECT_EQ(fakes.log.count("setup.showIfNeeded"), 0);
    EXPECT_EQ(hub().alert().has_value(), false);
}

TEST_F(GreetingTest, FirstStartMeetsTheBuddyAndSchedulesNoWalkthrough) {
    fakes.buddy.adopted = false;
    launch();
    clock.advance(2.099);
    EXPECT_EQ(fakes.log.count("buddy.meet"), 0);
    clock.advance(0.001);
    EXPECT_EQ(fakes.log.count("buddy.meet"), 1);
    clock.advance(10);
    EXPECT_EQ(fakes.log.count("setup.showIfNeeded"), 0);
    EXPECT_EQ(fakes.log.count("buddy.offerAvatars"), 0);
}

TEST_F(GreetingTest, AdoptedWithoutACharacterGetsTheOfferThenTheWalkthrough) {
    launch();
    clock.advance(2.1);
    EXPECT_EQ(fakes.log.count("buddy.offerAvatars"), 1);
    EXPECT_FALSE(hub().alert());
    // The walkthrough is due 1.5 s after the offer, at 3.6 s; this stops a millisecond short.
    clock.advance(1.499);
    EXPECT_EQ(fakes.log.count("setup.showIfNeeded"), 0);
    clock.advance(0.001);
    EXPECT_EQ(fakes.log.count("setup.showIfNeeded"), 1);
}

TEST_F(GreetingTest, AdoptedWithACharacterOrAnOfferMadeSaysHello) {
    struct Case {
        const char* name;
        bool onIsland, below;
        bool avatar; // else: the offer was made
        const char* detail;
    };
    const Case cases[] = {
        {"island mode wins over below", true, true, true, "Tap the island."},
        {"below", false, true, false, "Tap the handle under the island."},
        {"at the notch", false, false, true, "Hover the notch to open."},
    };
    for (const Case& c : cases) {
        // Without this the tulo.avatar of the first case would still be set in the second, which
        // enters the branch by the other key.
        defaults = {};
        if (c.avatar)
            defaults.setText("tulo.avatar", "jax");
        else
            defaults.setBoolean("tulo.avatarOffered", true);
        geometryValue.onIsland = c.onIsland;
        geometryValue.below = c.below;
        makeHub();
        launch();
        clock.advance(2.1);
        ASSERT_TRUE(hub().alert()) << c.name;
        EXPECT_EQ(hub().alert()->title, "Miso is here") << c.name;
        EXPECT_EQ(hub().alert()->detail, c.detail) << c.name;
        EXPECT_EQ(hub().alert()->symbol, "sparkles");
        EXPECT_EQ(hub().alert()->duration, 2.2);
        EXPECT_EQ(fakes.log.count("buddy.offerAvatars"), 0) << c.name;
        clock.advance(1.5);
        // The log is not cleared between cases, so the expected total is the case's index plus
        // one: 1, 2, 3. The index comes from the address of c, so the loop must go by reference.
        EXPECT_EQ(fakes.log.count("setup.showIfNeeded"), &c - cases + 1) << c.name;
    }
}

TEST_F(GreetingTest, LaunchingTwiceRunsStartUpOnce) {
    launch();
    // Calls the same delegate again; launch() would build a new one.
    delegate->applicationDidFinishLaunching(false);
    EXPECT_EQ(fakes.log.count("store.start"), 1);
}

} // namespace
