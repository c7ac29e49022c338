// Keep-awake on a power hold answered by the test, and virtual time.
#include "onair/Awake.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePowerInhibit.h"

#include <gtest/gtest.h>

using onair::Awake;
using testing_support::HubFixture;

// Drives Awake through start, the desktop's answer, tick and stop, and checks the hold count, the
// live item, the alert and the mood along the way. A start merely asks: keep-awake is on once
// power.answer() has delivered a yes, so the tests call start, then answer, then move the clock.
// tickAfter advances the virtual time and hands it to Awake, which ends a timed hold in that call.
// held() reads the fake's count, so a leaked or doubled hold shows as a wrong number.
class AwakeTest : public HubFixture {
protected:
    platform::FakePowerInhibit power;
    std::unique_ptr<Awake> awakePtr;

    void SetUp() override {
        HubFixture::SetUp();
        awakePtr = std::make_unique<Awake>(Awake::Deps{hub(), clock, power});
    }
    // Awake was built on the hub, the clock and power, so it goes first, while they still exist.
    void TearDown() override { awakePtr.reset(); }
    Awake& awake() { return *awakePtr; }
    int held() const { return *power.held; }
    void tickAfter(double seconds) {
        clock.advance(seconds);
        awake().tick(clock.now());
    }
};

TEST_F(AwakeTest, TimedKeepAwakeEndsAtItsTimeWithTheAlert) {
    awake().start(2);
    EXPECT_FALSE(awake().on()) << "nothing is held before the desktop answers";
    EXPECT_FALSE(awake().live());
    power.answer(true);
    EXPECT_TRUE(awake().on());
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(hub().mood(), Mood::happy);
    ASSERT_TRUE(awake().live());
    EXPECT_EQ(awake().live()->id, "awake");
    EXPECT_EQ(awake().live()->symbol, "cup.and.saucer.fill");
    EXPECT_EQ(awake().live()->text, "2h 0m");
    EXPECT_EQ(awake().live()->tint, hub().accent());
    EXPECT_EQ(awake().live()->priority, 10);
    EXPECT_FALSE(awake().live()->pulse);
    EXPECT_FALSE(awake().live()->tap);

    // One millisecond short of 7200 s the hold must stand; the next tick lands on the end itself,
    // so the end time counts as over.
    tickAfter(2 * 3600 - 0.001);
    EXPECT_TRUE(awake().on());
    EXPECT_EQ(shownTitle(), "(none)");
    tickAfter(0.001);
    EXPECT_FALSE(awake().on());
    EXPECT_EQ(held(), 0);
    EXPECT_FALSE(awake().live());
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Your Mac can sleep again");
    EXPECT_EQ(hub().alert()->symbol, "moon.zzz.fill");
    EXPECT_EQ(hub().alert()->duration, 3);
}

TEST_F(AwakeTest, UntilStoppedReadsAwakeAndItsStopSaysNothing) {
    awake().start(std::nullopt);
    power.answer(true);
    EXPECT_TRUE(awake().untilStopped());
    EXPECT_FALSE(awake().until());
    tickAfter(48 * 3600);
    ASSERT_TRUE(awake().live());
    EXPECT_EQ(awake().live()->text, "Awake");
    awake().live()->stop();
    EXPECT_FALSE(awake().on());
    EXPECT_EQ(held(), 0);
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(AwakeTest, ASecondStartReplacesTheFirstAndHoldsOne) {
    awake().start(1);
    power.answer(true);
    clock.advance(600);
    awake().start(3);
    EXPECT_EQ(held(), 0) << "the first hold is let go before the next is asked for";
    power.answer(true);
    EXPECT_EQ(held(), 1);
    // The full 3 h run from the second start; counted from the first, 600 s earlier, this would
    // read 2h 50m.
    EXPECT_EQ(awake().live()->text, "3h 0m");
}

TEST_F(AwakeTest, AnAnswerThatComesAfterAStopOrANewerStartIsLetGo) {
    // stopped while asking
    awake().start(1);
    awake().stop(false);
    power.answer(true);
    EXPECT_EQ(held(), 0);
    EXPECT_FALSE(awake().on());
    // restarted while asking: only the newer answer is kept
    awake().start(1);
    awake().start(std::nullopt);
    // Two requests are open and the fake answers the older first, so this yes belongs to the
    // replaced start and its hold must be dropped.
    power.answer(true);
    EXPECT_EQ(held(), 0);
    power.answer(true);
    EXPECT_EQ(held(), 1);
    EXPECT_TRUE(awake().untilStopped());
}

TEST_F(AwakeTest, NothingToHoldLeavesItOffWithoutAnAlert) {
    awake().start(2);
    power.answer(false);
    EXPECT_FALSE(awake().on());
    EXPECT_FALSE(awake().live());
    EXPECT_FALSE(awake().asking());
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_NE(hub().mood(), Mood::happy);
}
