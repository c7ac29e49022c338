/*
 * Checks the arithmetic behind the halo without painting anything: level and wakefulness give
 * widths, blur and opacities, speed and time give an angle, and an angle with a stop count gives a
 * mirrored conical gradient. The tests call static functions of HaloModel with fixed inputs, so
 * they share no state and their order does not matter.
 */
#include "island/HaloModel.h"

#include <gtest/gtest.h>

TEST(HaloModelTest, LevelSetsWidthsBlurAndOpacities) {
    struct Case {
        bool awake;
        double level;
        bool visible;
        double glowWidth, glowBlur, glowOpacity, rimWidth, rimOpacity;
    } cases[] = {
        {true, 1.0, true, 12, 16, 0.75, 2.2, 1.0},
        {true, 0.38, true, 5 + 7 * 0.38, 9 + 7 * 0.38, 0.75 * 0.38, 1 + 1.2 * 0.38, 0.38},
        {true, 0.0, false, 5, 9, 0, 1, 0},
        {false, 0.9, false, 5, 9, 0, 1, 0}, // asleep: the level is taken as 0
        {true, 3.0, true, 12, 16, 0.75, 2.2, 1.0},
    };
    for (const auto& c : cases) {
        // Speed 0.07 and time 100 affect only the angle, which is not compared here. Level 3.0
        // must come out like 1.0, because the level is capped before the widths are computed.
        const auto f = HaloModel::frame(c.awake, c.level, 0.07, 100);
        EXPECT_EQ(f.visible, c.visible) << c.level;
        EXPECT_DOUBLE_EQ(f.glowWidth, c.glowWidth) << c.level;
        EXPECT_DOUBLE_EQ(f.glowBlur, c.glowBlur) << c.level;
        EXPECT_DOUBLE_EQ(f.glowOpacity, c.glowOpacity) << c.level;
        EXPECT_DOUBLE_EQ(f.rimWidth, c.rimWidth) << c.level;
        EXPECT_DOUBLE_EQ(f.rimOpacity, c.rimOpacity) << c.level;
    }
}

TEST(HaloModelTest, AngleTurnsAtTheSpeedAndWraps) {
    EXPECT_NEAR(HaloModel::frame(true, 1, 0.07, 0).angle, 0, 1e-9);
    // The angle is speed times seconds in turns: 0.5 * 0.5 is a quarter turn, 90 degrees.
    EXPECT_NEAR(HaloModel::frame(true, 1, 0.5, 0.5).angle, 90, 1e-9);
    EXPECT_NEAR(HaloModel::frame(true, 1, 0.6, 1.0).angle, 216, 1e-9);
    // Just before and just after a full turn the angle is close to 360 and to 0: one direction.
    const double before = HaloModel::frame(true, 1, 0.5, 1.999).angle;
    // 2.001 s at half a turn a second is 1.0005 turns; the whole turn drops out and 0.18 degrees
    // remain.
    const double after = HaloModel::frame(true, 1, 0.5, 2.001).angle;
    EXPECT_NEAR(before, 359.82, 1e-6);
    EXPECT_NEAR(after, 0.18, 1e-6);
    // Seconds since the reference date are large; the angle stays in range.
    const double big = HaloModel::frame(true, 1, 0.07, 7.9e8 + 0.3).angle;
    EXPECT_GE(big, 0);
    EXPECT_LT(big, 360);
}

TEST(HaloModelTest, ConicalGradientIsMirrored) {
    auto c = HaloModel::conical(90, 4);
    // Qt's conical angle runs counter-clockwise, so 90 becomes 360 - 90 = 270 and the stops run
    // from 1 down to 0.
    EXPECT_DOUBLE_EQ(c.qtAngle, 270);
    ASSERT_EQ(c.stops.size(), 4u);
    EXPECT_DOUBLE_EQ(c.stops[0], 1.0);
    EXPECT_DOUBLE_EQ(c.stops[1], 2.0 / 3);
    EXPECT_DOUBLE_EQ(c.stops[3], 0.0);
    // Zero must stay 0 and not become 360.
    EXPECT_DOUBLE_EQ(HaloModel::conical(0, 2).qtAngle, 0);
    EXPECT_DOUBLE_EQ(HaloModel::conical(359, 2).qtAngle, 1);
    EXPECT_TRUE(HaloModel::conical(0, 0).stops.empty());
}

TEST(HaloModelTest, SweepGrowsFromTheMiddle) {
    struct Case {
        double i, from, to;
    } cases[] = {{0, 0.5, 0.5}, {0.5, 0.25, 0.75}, {1, 0, 1}, {1.3, 0, 1}, {-1, 0.5, 0.5}};
    // The ends are 0.5 - i/2 and 0.5 + i/2 with i held to 0..1, so 1.3 gives the whole path and -1
    // an empty piece at the middle.
    for (const auto& c : cases) {
        const auto t = HaloModel::ignitionTrim(c.i);
        EXPECT_DOUBLE_EQ(t.from, c.from) << c.i;
        EXPECT_DOUBLE_EQ(t.to, c.to) << c.i;
    }
}
