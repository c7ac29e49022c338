/*
 * Pins down the island's size in each phase as exact numbers, for four kinds of screen: a notch, a
 * handle below the notch, a pill to sit on, and a flat screen without a cut-out. Small builders
 * make a geometry, one more wraps it in the inputs, and the sizing functions are called on the
 * result without any window. Most widths grow with the cut-out but have a minimum, so a wider
 * notch is used to get past it.
 */
#include "island/IslandSizing.h"

#include <gtest/gtest.h>

using namespace IslandSizing;

namespace {

IslandGeometry notch(double w = 200, double h = 38) {
    IslandGeometry g;
    g.screenFrame = {0, 0, 1512, 982};
    g.cut = {w, h};
    g.hasNotch = true;
    return g;
}

IslandGeometry belowNotch() {
    auto g = notch();
    g.below = true;
    g.mask = 38;
    return g;
}

// Starts from the notch geometry, so the 200 x 38 cut is still set; the expected compact sizes
// follow the pill instead.
IslandGeometry onPill(double pw = 180, double ph = 32) {
    auto g = notch(200, 38);
    g.onIsland = true;
    g.pillSize = {pw, ph};
    g.pillTop = 2;
    return g;
}

IslandGeometry flat() {
    IslandGeometry g;
    g.screenFrame = {0, 0, 1920, 1080};
    g.cut = {150, 24};
    return g;
}

// anyLives is derived from the live id, so the two agree unless a test changes one afterwards.
// Fields not set here keep their defaults, and tests that need music or agents off must say so.
Inputs with(IslandGeometry g, std::optional<std::string> live = std::nullopt, bool buddy = true,
            bool lyrics = false) {
    Inputs in;
    in.geometry = g;
    in.currentLiveId = std::move(live);
    in.anyLives = in.currentLiveId.has_value();
    in.buddy = buddy;
    in.showsLyricStrip = lyrics;
    return in;
}

} // namespace

TEST(IslandSizing, CompactOnANotch) {
    struct Case {
        Inputs in;
        geo::Size size;
        const char* what;
    };
    // The width is the cut plus an ear on each side: 200 + 2 * 30 = 260 for the buddy, 200 + 2 *
    // 44 = 288 for music, 200 + 2 * 78 = 356 for another item. The lyric strip adds 22 to the
    // height and raises the width to at least 320, which 300 + 2 * 44 = 388 already exceeds.
    const Case cases[] = {
        {with(notch()), {260, 38}, "buddy ears"},
        {with(notch(), std::nullopt, false), {200, 38}, "no buddy"},
        {with(notch(), "music"), {288, 38}, "music, no strip"},
        {with(notch(), "music", true, true), {320, 60}, "music with the lyric strip"},
        {with(notch(), "focus"), {356, 38}, "another live item"},
        {with(notch(), "focus", true, true), {356, 38}, "the strip needs music"},
        {with(notch(300), "music", true, true), {388, 60}, "wide enough without raising"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compact(c.in, Alert::none), c.size) << c.what;
}

TEST(IslandSizing, EarsAndStrip) {
    EXPECT_EQ(earWidth(with(notch(), "music")), 44);
    // A live item sets the ear width even with the buddy off.
    EXPECT_EQ(earWidth(with(notch(), "watch", false)), 78);
    EXPECT_EQ(earWidth(with(notch())), 30);
    EXPECT_EQ(earWidth(with(notch(), std::nullopt, false)), 0);

    EXPECT_TRUE(lyricStrip(with(notch(), "music", true, true)));
    EXPECT_TRUE(lyricStrip(with(onPill(), "music", true, true)));
    // The strip needs a notch or a pill beside music and its own switch; the handle below the
    // notch and the flat screen never get it.
    EXPECT_FALSE(lyricStrip(with(belowNotch(), "music", true, true)));
    EXPECT_FALSE(lyricStrip(with(flat(), "music", true, true)));
    EXPECT_FALSE(lyricStrip(with(notch(), "music", true, false)));
}

TEST(IslandSizing, Alerts) {
    for (const auto& g : {notch(), belowNotch(), onPill()}) {
        EXPECT_EQ(compact(with(g), Alert::plain), (geo::Size{500, 100}));
        EXPECT_EQ(compact(with(g), Alert::withActions), (geo::Size{500, 108}));
        // An alert in "below" or island mode gets the full size: no handle.
        EXPECT_FALSE(isHandle(with(g), true, Alert::plain));
    }
    // The width is the cut plus 260, but at least 500: a cut of 200 would give 460, one of 300
    // gives 560. On the flat screen the 24 high band replaces 38, so actions end at 24 + 70 = 94.
    EXPECT_EQ(compact(with(notch(300)), Alert::plain), (geo::Size{560, 100}));
    EXPECT_EQ(compact(with(flat()), Alert::withActions), (geo::Size{500, 94}));
}

TEST(IslandSizing, OpenRows) {
    auto in = with(notch(), std::nullopt, false);
    in.agents = false;
    in.music = true;
    EXPECT_EQ(open(in, "now"), (geo::Size{820, 266}));
    EXPECT_EQ(open(in, "tray"), (geo::Size{820, 266}));
    EXPECT_EQ(open(in, "spaces"), (geo::Size{820, 266}));

    in = with(notch(), "music");
    in.hasTrack = true;
    in.buddyAdopted = true;
    in.hasCrewBoards = true;
    in.agents = true;
    in.hasClips = true;
    // All five rows are present: 266 + 74 + 58 + 70 + 62 + 64 = 594. The tray grows only by the 72
    // for clips, and spaces ignores them all.
    EXPECT_EQ(open(in, "now"), (geo::Size{820, 594}));
    EXPECT_EQ(open(in, "tray"), (geo::Size{820, 338}));
    EXPECT_EQ(open(in, "spaces"), (geo::Size{820, 266}));

    // Each row on its own, and the switches that hide them.
    auto one = [](auto change) {
        // Returns what one change adds to the bare height of 266. Buddy and agents start off, so a
        // row appears only if the change brings it in.
        auto i = with(notch(), std::nullopt, false);
        i.agents = false;
        change(i);
        return open(i, "now").height - 266;
    };
    EXPECT_EQ(one([](Inputs& i) { i.hasTrack = true; }), 74);
    EXPECT_EQ(one([](Inputs& i) { i.hasTrack = true, i.music = false; }), 0);
    EXPECT_EQ(one([](Inputs& i) { i.buddyAdopted = true, i.buddy = true; }), 58);
    // An adopted buddy adds no row while the buddy is switched off.
    EXPECT_EQ(one([](Inputs& i) { i.buddyAdopted = true; }), 0);
    EXPECT_EQ(one([](Inputs& i) { i.hasCrewBoards = true; }), 70);
    EXPECT_EQ(one([](Inputs& i) { i.anyLives = true; }), 62);
    EXPECT_EQ(one([](Inputs& i) { i.agents = true; }), 64);
    // Past the minimum of 820 the open width is the cut plus 440.
    EXPECT_EQ(open(with(notch(500)), "spaces").width, 940);
}

TEST(IslandSizing, OtherPhases) {
    auto in = with(notch());
    EXPECT_EQ(drop(in), (geo::Size{780, 130}));
    in.agents = false;
    EXPECT_EQ(drop(in), (geo::Size{560, 130}));
    in.geometry.cut.width = 300;
    // Without agents the width is the cut plus 320, at least 560; with them it is the cut plus
    // 520, at least 780.
    EXPECT_EQ(drop(in), (geo::Size{620, 130}));
    in.agents = true;
    EXPECT_EQ(drop(in), (geo::Size{820, 130}));
    EXPECT_EQ(recipes(with(notch())), (geo::Size{640, 154}));
    // Recipes and listening both take the cut plus 380, with minimums of 640 and 600.
    EXPECT_EQ(recipes(with(notch(300))), (geo::Size{680, 154}));
    EXPECT_EQ(listen(with(notch())), (geo::Size{600, 94}));
    EXPECT_EQ(listen(with(notch(250))), (geo::Size{630, 94}));
}

TEST(IslandSizing, IslandMode) {
    // The pill gets 10 of extra width and 6 of extra height before the ears: 180 + 10 + 2 * 44 =
    // 278 for music. The buddy's ears are narrower here than on a notch, adding 44 in all instead
    // of 60.
    EXPECT_EQ(compact(with(onPill()), Alert::none), (geo::Size{234, 38}));
    EXPECT_EQ(compact(with(onPill(), std::nullopt, false), Alert::none), (geo::Size{190, 38}));
    EXPECT_EQ(compact(with(onPill(), "music", true, true), Alert::none), (geo::Size{300, 60}));
    EXPECT_EQ(compact(with(onPill(), "music"), Alert::none), (geo::Size{278, 38}));
    EXPECT_EQ(compact(with(onPill(), "focus"), Alert::none), (geo::Size{346, 38}));
    EXPECT_EQ(compact(with(onPill(300), "music", true, true), Alert::none), (geo::Size{398, 60}));
}

TEST(IslandSizing, BelowAndFlat) {
    EXPECT_EQ(compact(with(belowNotch(), "focus"), Alert::none), (geo::Size{200, 30}));
    EXPECT_EQ(compact(with(belowNotch(), "music", true, true), Alert::none), (geo::Size{200, 30}));
    // With no live item, the size with the buddy is smaller than the one without it.
    EXPECT_EQ(compact(with(belowNotch()), Alert::none), (geo::Size{104, 30}));
    EXPECT_EQ(compact(with(belowNotch(), std::nullopt, false), Alert::none), (geo::Size{120, 30}));

    EXPECT_EQ(compact(with(flat(), "awake"), Alert::none), (geo::Size{190, 24}));
    EXPECT_EQ(compact(with(flat(), "music", true, true), Alert::none), (geo::Size{190, 24}));
    EXPECT_EQ(compact(with(flat()), Alert::none), (geo::Size{96, 24}));
    EXPECT_EQ(compact(with(flat(), std::nullopt, false), Alert::none), (geo::Size{120, 24}));
}

TEST(IslandSizing, HandleAndBand) {
    struct Case {
        IslandGeometry g;
        bool compact;
        Alert alert;
        bool handle;
        double band;
    };
    // A handle needs the compact phase, no alert, and the below or pill mode. The band is then 30
    // below the notch, or the pill's height plus 6, so a pill of 26 gives 32.
    const Case cases[] = {
        {notch(), true, Alert::none, false, 38},       {belowNotch(), true, Alert::none, true, 30},
        {belowNotch(), false, Alert::none, false, 38}, {belowNotch(), true, Alert::plain, false, 38},
        {onPill(), true, Alert::none, true, 38},       {onPill(180, 26), true, Alert::none, true, 32},
        {onPill(), false, Alert::none, false, 38},     {flat(), true, Alert::none, false, 24},
    };
    for (const auto& c : cases) {
        const auto in = with(c.g);
        const bool h = isHandle(in, c.compact, c.alert);
        EXPECT_EQ(h, c.handle);
        EXPECT_EQ(bandHeight(in, h), c.band);
    }
}
