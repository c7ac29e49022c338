/*
 * Checks the arithmetic that decides what the collapsed band shows and where, with no window or
 * QML involved. Plain inputs go into gapFor, which settles whether there is a gap and how wide it
 * is, or into layout, which returns the content together with its sizes and offsets from the
 * centre. Most tests start from the notch helper and then change the few inputs they are about.
 * The calls depend on their inputs alone, so the tests can run in any order.
 */
#include "island/BandModel.h"

#include <gtest/gtest.h>

using BandModel::Content;
using BandModel::Inputs;

namespace {

// Fixes the band height at 38 and leaves the remaining inputs at their defaults, so a test that
// needs an island, a live item or the eyes sets that itself afterwards.
Inputs notch(double cut, double ear) {
    Inputs in;
    in.hasNotch = true;
    in.cutWidth = cut;
    in.earWidth = ear;
    in.bandHeight = 38;
    return in;
}

} // namespace

// A gap needs a notch, and a handle loses it unless it is on the system island. The width is
// worked out separately and is filled in even when there is no gap: on the island it is the pill
// plus 10, here 120 + 10 = 130, otherwise the cut's 200.
TEST(BandModelTest, GapFollowsTheGeometry) {
    struct Case {
        const char* name;
        bool hasNotch, onIsland, isHandle;
        bool gap;
        double width;
    } cases[] = {
        {"notch", true, false, false, true, 200},
        {"notch on a system island", true, true, false, true, 130},
        {"handle on a system island", true, true, true, true, 130},
        {"handle below the notch", true, false, true, false, 200},
        {"system island without a notch, not a handle", false, true, false, false, 130},
        {"no notch", false, false, false, false, 200},
    };
    for (const auto& c : cases) {
        Inputs in;
        in.hasNotch = c.hasNotch;
        in.onIsland = c.onIsland;
        in.isHandle = c.isHandle;
        in.cutWidth = 200;
        in.pillWidth = 120;
        const auto g = BandModel::gapFor(in);
        EXPECT_EQ(g.gap, c.gap) << c.name;
        EXPECT_DOUBLE_EQ(g.width, c.width) << c.name;
    }
}

// A live item comes first, then the eyes, and the gap matters after those: without one the handle
// bar is drawn, with one the band stays blank. The id is compared with its case, so "Music" gets
// the plain live layout.
TEST(BandModelTest, PrecedenceOfTheContent) {
    struct Case {
        const char* name;
        std::optional<std::string> live;
        bool buddy;
        bool hasNotch;
        Content content;
    } cases[] = {
        {"music item", "music", true, true, Content::music},
        {"other item wins over the eyes", "focus", true, true, Content::live},
        {"an id Music in another case is a plain item", "Music", true, true, Content::live},
        {"eyes with a gap", std::nullopt, true, true, Content::eyes},
        {"eyes without a gap", std::nullopt, true, false, Content::eyes},
        {"handle bar without a gap", std::nullopt, false, false, Content::handleBar},
        {"nothing visible with a gap", std::nullopt, false, true, Content::blank},
    };
    for (const auto& c : cases) {
        Inputs in = notch(200, 30);
        in.hasNotch = c.hasNotch;
        in.liveId = c.live;
        in.buddy = c.buddy;
        EXPECT_EQ(BandModel::layout(in).content, c.content) << c.name;
    }
}

TEST(BandModelTest, EyesBesideANotchSitHalfAnEarAndHalfTheGapFromTheCentre) {
    Inputs in = notch(200, 30);
    in.buddy = true;
    auto l = BandModel::layout(in);
    // Half the gap plus half an ear: 200 / 2 + 30 / 2 = 115, mirrored to the left as a negative
    // offset.
    EXPECT_DOUBLE_EQ(l.leftOffset, -115);
    EXPECT_DOUBLE_EQ(l.rightOffset, 115);
    EXPECT_DOUBLE_EQ(l.eyeWidth, 30);
    EXPECT_DOUBLE_EQ(l.gapWidth, 200);
    EXPECT_DOUBLE_EQ(l.spacing, 0);

    // On a system island the eyes are framed narrower but still placed from the ear width.
    in.onIsland = true;
    in.pillWidth = 120;
    l = BandModel::layout(in);
    EXPECT_DOUBLE_EQ(l.gapWidth, 130);
    EXPECT_DOUBLE_EQ(l.eyeWidth, 22);
    // 130 / 2 + 30 / 2 = 80. Using the framed width of 22 instead would give 76 and move the eyes
    // inwards.
    EXPECT_DOUBLE_EQ(l.leftOffset, -80);
    EXPECT_DOUBLE_EQ(l.rightOffset, 80);
}

TEST(BandModelTest, EyesWithoutAGapAreSmallAndClose) {
    Inputs in = notch(150, 30);
    in.hasNotch = false;
    in.buddy = true;
    const auto l = BandModel::layout(in);
    EXPECT_FALSE(l.gap);
    EXPECT_DOUBLE_EQ(l.eyeWidth, 14);
    EXPECT_DOUBLE_EQ(l.spacing, 10);
    // The offset is 10, not the 12 that half an eye plus half the spacing (7 + 5) would give, so
    // it cannot be derived from the two values above.
    EXPECT_DOUBLE_EQ(l.leftOffset, -10);
    EXPECT_DOUBLE_EQ(l.rightOffset, 10);
}

TEST(BandModelTest, HandleBarIsAFaintSmallCapsule) {
    Inputs in = notch(150, 0);
    in.hasNotch = false;
    const auto l = BandModel::layout(in);
    EXPECT_EQ(l.content, Content::handleBar);
    EXPECT_DOUBLE_EQ(l.barWidth, 36);
    EXPECT_DOUBLE_EQ(l.barThickness, 4);
    EXPECT_DOUBLE_EQ(l.barOpacity, 0.35);
    EXPECT_DOUBLE_EQ(l.height, 38);
}

TEST(BandModelTest, MusicEarsScaleWithTheBandHeightUpToTheirCaps) {
    struct Case {
        // A height of 24 is below both caps. 30 and 40 give the same sizes, which shows that both
        // caps are reached by 30.
        double height, vibe, bars;
    } cases[] = {{24, 14, 12}, {30, 18, 14}, {40, 18, 14}};
    for (const auto& c : cases) {
        Inputs in = notch(200, 44);
        in.liveId = "music";
        in.bandHeight = c.height;
        const auto l = BandModel::layout(in);
        EXPECT_DOUBLE_EQ(l.vibeSize, c.vibe) << c.height;
        EXPECT_DOUBLE_EQ(l.barsHeight, c.bars) << c.height;
        EXPECT_EQ(l.barCount, 4);
        EXPECT_DOUBLE_EQ(l.earWidth, 44);
    }
    // Without a gap the bars keep at least 6 points from the buddy.
    Inputs in = notch(150, 44);
    in.hasNotch = false;
    in.liveId = "music";
    EXPECT_DOUBLE_EQ(BandModel::layout(in).minSpacer, 6);
    // The same inputs with the notch back: the cut now keeps the two sides apart, so no minimum
    // space is asked for.
    in.hasNotch = true;
    EXPECT_DOUBLE_EQ(BandModel::layout(in).minSpacer, 0);
}

TEST(BandModelTest, LiveItemEarsFrameIconAndTextToTheEarWidth) {
    Inputs in = notch(200, 78);
    in.liveId = "focus";
    const auto l = BandModel::layout(in);
    EXPECT_EQ(l.content, Content::live);
    EXPECT_DOUBLE_EQ(l.earWidth, 78);
    EXPECT_DOUBLE_EQ(l.height, 38);
    EXPECT_TRUE(l.gap);
    EXPECT_DOUBLE_EQ(l.gapWidth, 200);
}
