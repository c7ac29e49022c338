/*
 * Checks the functions that turn a pointer position, an idle time and a moment into the shapes of
 * one eye. Position and pointer give a gaze, the idle time helps to choose the mood, the moment
 * decides whether the lid is shut, and the drawing is built from those results. A second group
 * foretells when the picture will next differ, and its tests hold the forecast against the blink
 * and mood functions themselves. Time is passed in as a plain number throughout, so the tests need
 * no clock, fixture or order of calls.
 */
#include "island/EyeModel.h"

#include <cmath>
#include <gtest/gtest.h>

using EyeModel::Look;
using EyeModel::Point;

TEST(EyeModelTest, EyePointIsBesideTheCentreAtTheMiddleOfTheNotch) {
    // Across, 960 - 115 = 845. Down, the middle of a notch 38 high below a top edge at 1080 is
    // 1080 - 19 = 1061, so screen y grows upwards.
    const Point p = EyeModel::eyePoint(960, -115, 1080, 38);
    EXPECT_DOUBLE_EQ(p.x, 845);
    EXPECT_DOUBLE_EQ(p.y, 1061);
}

TEST(EyeModelTest, LookFollowsThePointer) {
    // The offset is divided by a reach of 260 points, limited to length 1 and scaled by 2.6
    // sideways and 2.4 vertically: 130 points to the right give 0.5 * 2.6 = 1.3. The look's height
    // grows downwards, against screen y, so a pointer above gives a negative height. A pointer on
    // the eye has no direction and must give zeros, not a division by zero.
    struct Case {
        const char* name;
        Point pointer;
        double width, height;
    } cases[] = {
        {"on the eye", {100, 500}, 0, 0},
        {"half a meter to the right", {230, 500}, 1.3, 0},
        {"at the reach", {360, 500}, 2.6, 0},
        {"far to the left", {-2000, 500}, -2.6, 0},
        {"far above looks up", {100, 1500}, 0, -2.4},
        {"below looks down", {100, 240}, 0, 2.4},
        {"under a point away", {100.5, 500}, 0.5 * 2.6 / 260, 0},
    };
    for (const auto& c : cases) {
        const Look l = EyeModel::look({100, 500}, c.pointer);
        EXPECT_NEAR(l.width, c.width, 1e-12) << c.name;
        EXPECT_NEAR(l.height, c.height, 1e-12) << c.name;
    }
    // Diagonally the reach is shared: a unit direction scaled by the two maxima.
    const Look diag = EyeModel::look({0, 0}, {300, -300});
    // The pointer is about 424 points away, beyond the reach, so the direction has length 1 and
    // each axis gets 1/√2 of its maximum, about 1.84 and 1.70. Limiting each axis by itself would
    // give 2.6 and 2.4 instead.
    EXPECT_NEAR(diag.width, 2.6 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(diag.height, 2.4 / std::sqrt(2.0), 1e-12);
}

TEST(EyeModelTest, MoodChoice) {
    // These cases fix the order of precedence: a happy or surprised hub mood comes first, then
    // sleep once the idle time is above 150 s, then the resting mood. The limit itself still
    // counts as awake, and an unknown idle time skips the sleep step.
    struct Case {
        const char* name;
        Mood hub;
        std::optional<double> idle;
        Mood resting;
        Mood expected;
    } cases[] = {
        {"calm at rest", Mood::calm, 3, Mood::calm, Mood::calm},
        {"just at 150 s still awake", Mood::calm, 150, Mood::calm, Mood::calm},
        {"away for 151 s", Mood::calm, 151, Mood::calm, Mood::sleepy},
        {"sleep wins over tired", Mood::calm, 151, Mood::tired, Mood::sleepy},
        {"happy wins while idle", Mood::happy, 400, Mood::calm, Mood::happy},
        {"surprised wins over tired", Mood::surprised, 0, Mood::tired, Mood::surprised},
        {"tired buddy at rest", Mood::calm, 1, Mood::tired, Mood::tired},
        {"unknown idle time never sleeps", Mood::calm, std::nullopt, Mood::calm, Mood::calm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EyeModel::mood(c.hub, c.idle, c.resting), c.expected) << c.name;
}

TEST(EyeModelTest, BlinkClosesTheRightEyeFirst) {
    // The rhythm repeats every 4.7 s and each lid is shut for 0.12 s of it: the left from 0 to
    // 0.12, the right 0.04 s earlier, from 4.66 across the cycle's end to 0.08. So 4.81, which is
    // 0.11 into the next cycle, finds the left lid shut and the right one open again.
    struct Case {
        double s;
        bool right, left;
    } cases[] = {
        {0.0, true, true},    {0.05, true, true},   {0.10, false, true},
        {0.13, false, false}, {4.68, true, false},  {4.75, true, true},
        {4.81, false, true},  {4.83, false, false}, {2.0, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EyeModel::blinking(c.s, true), c.right) << c.s;
        EXPECT_EQ(EyeModel::blinking(c.s, false), c.left) << c.s;
    }
    // Far from the epoch the rhythm holds (frame times are seconds since the reference date).
    const double base = 4.7 * 170000000;
    // At 799,000,000 s neighbouring doubles are about 1.2e-7 s apart. The offsets 0.06 and 0.2 lie
    // far enough from the left lid's edge at 0.12 that such rounding cannot flip the answer.
    EXPECT_TRUE(EyeModel::blinking(base + 0.06, false));
    EXPECT_FALSE(EyeModel::blinking(base + 0.2, false));
}

TEST(EyeModelTest, NextChangeIsTheNextEdgeOfTheBlink) {
    // For the faces that blink, the lid stays as it is until the reported time and has moved
    // right after it, for both eyes and far from the epoch too.
    for (double base : {0.0, 4.7 * 170000000})
        for (Mood mood : {Mood::calm, Mood::tired})
            for (bool isRight : {false, true})
                for (double s = base; s < base + 9.4; s += 0.0137) {
                    // The loop spans two cycles, so it also crosses the point where the rhythm
                    // starts over. The step does not divide 4.7 evenly, so the second cycle is
                    // sampled at other phases than the first.
                    const std::optional<double> next = EyeModel::nextChange(mood, s, isRight);
                    ASSERT_TRUE(next) << s;
                    // The reported time lies edgeMargin past the true edge, so that a frame drawn
                    // then sees the moved lid even if rounding shifts the edge a little. Taking
                    // the margin off gives the edge back.
                    const double edge = *next - EyeModel::edgeMargin;
                    EXPECT_GT(*next, s) << s;
                    EXPECT_LE(*next - s, 4.7 + EyeModel::edgeMargin) << s;
                    // The step of 1e-6 back from the edge is larger than the spacing of doubles at
                    // the far base, so it is not lost in the subtraction.
                    EXPECT_EQ(EyeModel::blinking(edge - 1e-6, isRight), EyeModel::blinking(s, isRight)) << s;
                    EXPECT_NE(EyeModel::blinking(*next, isRight), EyeModel::blinking(s, isRight)) << s;
                }

    // Expected times leave out edgeMargin, which the loop below adds. The z wants the next frame
    // with no margin, so its row subtracts the margin to cancel that addition. An empty value
    // means that nothing will change by itself and no frame has to be planned.
    struct Case {
        const char* name;
        Mood mood;
        bool isRight;
        double s;
        std::optional<double> expected;
    } cases[] = {
        {"left lid opens", Mood::calm, false, 0.05, 0.12},
        {"right lid opens first", Mood::calm, true, 0.05, 0.08},
        {"left closes next cycle", Mood::tired, false, 1, 4.7},
        {"right closes early", Mood::calm, true, 1, 4.66},
        {"sleepy z rises every frame", Mood::sleepy, true, 10,
         10 + EyeModel::frameInterval - EyeModel::edgeMargin},
        {"sleepy left stands still", Mood::sleepy, false, 10, std::nullopt},
        {"happy stands still", Mood::happy, true, 10, std::nullopt},
        {"surprised never blinks", Mood::surprised, false, 4.69, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> next = EyeModel::nextChange(c.mood, c.s, c.isRight);
        // Both must be present or both empty; after this check, a present next guarantees that the
        // expected value can be read too.
        ASSERT_EQ(next.has_value(), c.expected.has_value()) << c.name;
        if (!next) continue;
        EXPECT_NEAR(*next, *c.expected + EyeModel::edgeMargin, 1e-9) << c.name;
    }
}

TEST(EyeModelTest, FallsAsleepOnceTheUserHasBeenAwayFor150Seconds) {
    // With the present at 1000, sleep is due at 1000 + (150 - idle), so 100 s of idling gives
    // 1050. At exactly 150 the eyes are still awake and the answer is the present plus the margin.
    // No time is given when they sleep already, when the hub's mood is not calm or when the idle
    // time is unknown.
    struct Case {
        const char* name;
        Mood hub;
        std::optional<double> idle;
        std::optional<double> expected;
    } cases[] = {
        {"just touched", Mood::calm, 0, 1150},
        {"away a while", Mood::calm, 100, 1050},
        {"exactly at the limit", Mood::calm, 150, 1000},
        {"asleep already", Mood::calm, 151, std::nullopt},
        {"the hub's mood wins", Mood::happy, 10, std::nullopt},
        {"unknown idle time", Mood::calm, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> at = EyeModel::fallsAsleepAt(c.hub, c.idle, 1000);
        ASSERT_EQ(at.has_value(), c.expected.has_value()) << c.name;
        if (!at) continue;
        EXPECT_NEAR(*at, *c.expected + EyeModel::edgeMargin, 1e-9) << c.name;
        // Then the idle time has passed the limit.
        EXPECT_EQ(EyeModel::mood(c.hub, *c.idle + (*at - 1000), Mood::calm), Mood::sleepy) << c.name;
    }
}

TEST(EyeModelTest, DrawingPerMood) {
    const Look look{2, -1};
    auto calm = EyeModel::drawing(Mood::calm, false, look, 0, false);
    ASSERT_TRUE(calm.eye && calm.pupil);
    EXPECT_DOUBLE_EQ(calm.eye->width, 9);
    EXPECT_DOUBLE_EQ(calm.eye->height, 12);
    EXPECT_DOUBLE_EQ(calm.pupil->size, 5);
    // Sideways the calm pupil moves by 0.8 of the look, 0.8 * 2 = 1.6, while the height is taken
    // over unscaled.
    EXPECT_DOUBLE_EQ(calm.pupil->cx, 1.6);
    EXPECT_DOUBLE_EQ(calm.pupil->cy, -1);

    auto shut = EyeModel::drawing(Mood::calm, true, look, 0, false);
    ASSERT_TRUE(shut.eye);
    // A shut eye is the white squeezed to 1.6 high. The pupil, 5 across, would stick out of it, so
    // it is left out.
    EXPECT_DOUBLE_EQ(shut.eye->height, 1.6);
    EXPECT_FALSE(shut.pupil);

    for (bool blink : {false, true}) {
        auto happy = EyeModel::drawing(Mood::happy, blink, look, 0, true);
        // The happy face is a stroked arch with a field of its own, so the white and the pupil
        // stay empty whether or not a blink is asked for.
        EXPECT_FALSE(happy.pupil);
        EXPECT_FALSE(happy.eye);
        ASSERT_TRUE(happy.happy);
        EXPECT_DOUBLE_EQ(happy.happy->width, 10);
        EXPECT_DOUBLE_EQ(happy.happy->height, 6);
        EXPECT_DOUBLE_EQ(happy.happy->lineWidth, 2.2);

        // Surprise never blinks.
        auto surprised = EyeModel::drawing(Mood::surprised, blink, look, 0, false);
        ASSERT_TRUE(surprised.eye && surprised.pupil);
        EXPECT_DOUBLE_EQ(surprised.eye->height, 12);
        // Unlike the calm pupil, this one follows the sideways look in full, and it is smaller, 4
        // against 5.
        EXPECT_DOUBLE_EQ(surprised.pupil->cx, 2);
        EXPECT_DOUBLE_EQ(surprised.pupil->size, 4);
    }

    auto tired = EyeModel::drawing(Mood::tired, false, look, 0, false);
    ASSERT_TRUE(tired.eye && tired.lid && tired.pupil);
    EXPECT_DOUBLE_EQ(tired.eye->height, 6);
    EXPECT_DOUBLE_EQ(tired.eye->cy, 2); // top-aligned group moved 2 down
    EXPECT_DOUBLE_EQ(tired.lid->width, 11);
    EXPECT_DOUBLE_EQ(tired.lid->cy, -1.2); // raised 1 above the group's top
    EXPECT_DOUBLE_EQ(tired.pupil->cx, 1);  // half the gaze sideways
    EXPECT_DOUBLE_EQ(tired.pupil->cy, 4);  // and always low
    auto tiredShut = EyeModel::drawing(Mood::tired, true, look, 0, false);
    // A blink overrides the half-open height of 6 and gives the same slit as in the calm face.
    EXPECT_DOUBLE_EQ(tiredShut.eye->height, 1.6);
    EXPECT_FALSE(tiredShut.pupil);
}

TEST(EyeModelTest, SleepyZRisesOnTheRightEyeOnly) {
    auto left = EyeModel::drawing(Mood::sleepy, false, {}, 10.5, false);
    EXPECT_FALSE(left.zed);
    ASSERT_TRUE(left.eye);
    EXPECT_DOUBLE_EQ(left.eye->height, 2);
    EXPECT_DOUBLE_EQ(left.eye->cy, 2);
    EXPECT_DOUBLE_EQ(left.eye->opacity, 0.85);

    // The z repeats each second. With f as the fraction of the second, y is -5 - 3f and the
    // opacity 1 - f: 10.5 gives -6.5 and 0.5, 10.999 is nearly gone, and 11.0 is back at the
    // start.
    struct Case {
        double t, y, opacity;
    } cases[] = {{10.0, -5, 1}, {10.5, -6.5, 0.5}, {10.999, -7.997, 1 - 2.997 / 3}, {11.0, -5, 1}};
    for (const auto& c : cases) {
        auto right = EyeModel::drawing(Mood::sleepy, false, {}, c.t, true);
        ASSERT_TRUE(right.zed) << c.t;
        EXPECT_DOUBLE_EQ(right.zed->x, 9);
        EXPECT_NEAR(right.zed->y, c.y, 1e-9) << c.t;
        EXPECT_NEAR(right.zed->opacity, c.opacity, 1e-9) << c.t;
    }
}
