/*
 * Checks how a screen description, a placement name, stored fit values and a window list turn into
 * the island's cut, mask, offset and pill. Screens are built in bottom-up coordinates and windows
 * in top-down ones, so the expected numbers also pin the conversion between the two. Env bundles a
 * fake window list with the inputs, and its at() computes the geometry afresh, so a test can
 * change windows or fit between calls. Other tests call resolve, island or systemIsland directly
 * to pin one stage with values that current would otherwise derive itself.
 */
#include "island/IslandGeometry.h"

#include "base/Defaults.h"
#include "platform/fake/FakeWindowList.h"

#include <gtest/gtest.h>

using platform::ScreenDescription;
using platform::WindowDescription;

namespace {

// A 1512 x 982 screen whose notch leaves `notchWidth` between the two top areas.
ScreenDescription notched(double notchWidth = 200, double inset = 38) {
    // The notch is just the gap between the two areas: 200 wide gives sides of (1512 - 200) / 2 =
    // 656, so it runs from x 656 to 856 around the centre at 756.
    const double side = (1512 - notchWidth) / 2;
    ScreenDescription s;
    s.frame = {0, 0, 1512, 982};
    s.visibleFrame = {0, 0, 1512, 982 - inset};
    s.safeAreaTop = inset;
    // With y growing upwards, 982 - 38 = 944 puts both areas in the strip along the top edge.
    s.auxiliaryTopLeftArea = geo::Rect{0, 982 - inset, side, inset};
    s.auxiliaryTopRightArea = geo::Rect{1512 - side, 982 - inset, side, inset};
    return s;
}

// A 1920 x 1080 screen whose top bar is `bar` points high.
ScreenDescription flat(double bar = 27) {
    ScreenDescription s;
    s.frame = {0, 0, 1920, 1080};
    // The bar shows only as the difference between the two frames; with no inset and no side areas
    // set, nothing here suggests a notch.
    s.visibleFrame = {0, 0, 1920, 1080 - bar};
    return s;
}

// Build it in place: `in.windows` points at the sibling member, so a copied Env would still look
// at the first one's list. The default version 26 keeps "auto" on the plain centre placement.
struct Env {
    platform::FakeWindowList windows;
    GeometryInputs in;
    explicit Env(ScreenDescription screen, int os = 26) {
        in.screens = {std::move(screen)};
        in.windows = &windows;
        in.osMajor = os;
    }
    IslandGeometry at(const std::string& placement) const { return IslandGeometry::current(placement, in); }
};

// Another app's pill on a 1920-wide primary screen, in top-down bounds.
WindowDescription pill(double width, double height = 37, double top = 0, std::int64_t pid = 77,
                       std::string owner = "islandd", int layer = 25) {
    // Centred on x 960, half the screen's width: a pill 200 wide starts at 860.
    return {pid, layer, {960 - width / 2, top, width, height}, std::move(owner)};
}

} // namespace

// Only the exact lower-case "auto" depends on the version, switching at 27; other names come back
// unchanged, even "Auto".
TEST(IslandGeometry, ResolvesAutoByOsVersion) {
    EXPECT_EQ(IslandGeometry::resolve("auto", 26), "center");
    EXPECT_EQ(IslandGeometry::resolve("auto", 14), "center");
    EXPECT_EQ(IslandGeometry::resolve("auto", 27), "island");
    EXPECT_EQ(IslandGeometry::resolve("below", 27), "below");
    EXPECT_EQ(IslandGeometry::resolve("Auto", 27), "Auto");
}

TEST(IslandGeometry, NotchedPlacements) {
    Env env(notched());
    const auto center = env.at("center");
    EXPECT_EQ(center.screenFrame, (geo::Rect{0, 0, 1512, 982}));
    EXPECT_EQ(center.cut, (geo::Size{200, 38}));
    EXPECT_TRUE(center.hasNotch);
    EXPECT_FALSE(center.below || center.onIsland);
    EXPECT_EQ(center.xOffset, 0);
    EXPECT_EQ(center.mask, 0);
    EXPECT_EQ(center.centerX(), 756);
    EXPECT_EQ(env.at("auto"), center);
    // A placement that is not known behaves as "center".
    EXPECT_EQ(env.at("something else"), center);

    const auto below = env.at("below");
    EXPECT_TRUE(below.hasNotch && below.below);
    // Below the notch, the mask is as high as the notch itself; the cut keeps its size.
    EXPECT_EQ(below.mask, 38);
    EXPECT_EQ(below.cut, (geo::Size{200, 38}));

    const auto right = env.at("right");
    EXPECT_FALSE(right.hasNotch);
    EXPECT_FALSE(right.below);
    // Half the notch's width plus 170, so 270 right of the screen's middle; beside the notch the
    // island no longer counts as having one.
    EXPECT_EQ(right.xOffset, 200 / 2 + 170);
    EXPECT_EQ(right.centerX(), 756 + 270);

    // From version 27 on, "auto" on a notched screen is island mode.
    Env later(notched(), 27);
    EXPECT_TRUE(later.at("auto").onIsland);
    EXPECT_EQ(later.at("auto"), later.at("island"));
}

TEST(IslandGeometry, NarrowNotchGetsAtLeast120) {
    // The side areas are 711 wide each and leave 90 between them, which is raised to the minimum.
    Env env(notched(90));
    EXPECT_EQ(env.at("center").cut.width, 120);
}

TEST(IslandGeometry, TopInsetWithoutSideAreasIsNoNotch) {
    auto s = notched();
    // Both side areas are needed to measure a notch. With one gone the 38 point inset is not
    // enough, and the width falls back to the flat screen's 150.
    s.auxiliaryTopRightArea.reset();
    Env env(s);
    const auto g = env.at("center");
    EXPECT_FALSE(g.hasNotch);
    EXPECT_EQ(g.cut.width, 150);
}

TEST(IslandGeometry, FlatScreenDrawsItsOwnCut) {
    struct Case {
        double bar;
        double height;
    };
    // The cut follows the bar between 24 and 32: 27 stays, 10 and 0 are raised to 24, 40 is
    // limited to 32.
    for (const Case c : {Case{27, 27}, Case{10, 24}, Case{0, 24}, Case{40, 32}}) {
        Env env(flat(c.bar));
        const auto center = env.at("center");
        EXPECT_EQ(center.cut, (geo::Size{150, c.height})) << c.bar;
        EXPECT_FALSE(center.hasNotch || center.below || center.onIsland);
        EXPECT_EQ(center.xOffset, 0);
        EXPECT_EQ(center.mask, 0);
        // Without a notch there is nothing to go below or beside, so these placements equal
        // "center".
        EXPECT_EQ(env.at("below"), center);
        EXPECT_EQ(env.at("right"), center);
        EXPECT_EQ(env.at("auto"), center);
    }
}

TEST(IslandGeometry, FlatScreenIslandMode) {
    // "auto" on 27 without an island window stays plain; an explicit "island" estimates a pill
    // under a cut as high as the bar, not limited to 32.
    Env env(flat(40), 27);
    EXPECT_EQ(env.at("auto"), env.at("center"));
    const auto g = env.at("island");
    EXPECT_TRUE(g.onIsland && g.hasNotch);
    EXPECT_EQ(g.mask, 40);
    EXPECT_EQ(g.pillSize, (geo::Size{150, 27})); // round(27.2)
    EXPECT_EQ(g.pillTop, 7);                     // round(6.5) away from zero
    // The pill needs 27 + 7 + 2 = 36, less than the 40 already there, so the cut is not raised.
    EXPECT_EQ(g.cut, (geo::Size{150, 40}));

    Env low(flat(10), 27);
    EXPECT_EQ(low.at("island").mask, 24);

    // "auto" with another app's pill found goes to island mode over it.
    env.windows.windows = std::vector{pill(200)};
    const auto over = env.at("auto");
    EXPECT_TRUE(over.onIsland);
    EXPECT_EQ(over.pillSize, (geo::Size{200, 37}));
}

TEST(IslandGeometry, EstimatedPill) {
    struct Case {
        double cutW, cutH, pillW, pillH, top, raisedH;
    };
    // The pill's width follows the cut between 44 and 240, so 30 becomes 44 and 300 becomes 240.
    // Its top is half of what the height leaves: (38 - 26) / 2 = 6 and (24 - 20) / 2 = 2.
    for (const Case c : {Case{200, 38, 200, 26, 6, 38}, Case{150, 24, 150, 20, 2, 24},
                         Case{30, 38, 44, 26, 6, 38}, Case{300, 38, 240, 26, 6, 38}}) {
        Env env(flat());
        // Called directly, since current would take the cut from the screen and could not be given
        // these sizes.
        const auto g = IslandGeometry::island(env.in.screens[0], {c.cutW, c.cutH}, env.in);
        EXPECT_EQ(g.pillSize, (geo::Size{c.pillW, c.pillH})) << c.cutW << "x" << c.cutH;
        EXPECT_EQ(g.pillTop, c.top);
        EXPECT_EQ(g.cut, (geo::Size{c.cutW, c.raisedH}));
        EXPECT_EQ(g.mask, c.cutH);
        EXPECT_EQ(g.xOffset, 0);
    }
}

TEST(IslandGeometry, StoredFitValues) {
    Env env(flat());
    const geo::Size cut{200, 38};
    auto fitted = [&](IslandFit fit) {
        // Replaces the whole fit, so no value carries over from an earlier call.
        env.in.fit = fit;
        return IslandGeometry::island(env.in.screens[0], cut, env.in);
    };
    // A stored top of 0 lifts the pill to the top edge; a stored width of 0 is ignored.
    auto g = fitted({.width = 0, .height = std::nullopt, .top = 0, .x = std::nullopt});
    EXPECT_EQ(g.pillTop, 0);
    EXPECT_EQ(g.pillSize, (geo::Size{200, 26}));

    // The stored x becomes the offset as it is, negative included. The pill now needs 34 + 6 + 2 =
    // 42, which raises the cut above 38 but leaves the mask alone.
    g = fitted({.width = 210, .height = 34, .top = 6, .x = -3});
    EXPECT_EQ(g.pillSize, (geo::Size{210, 34}));
    EXPECT_EQ(g.pillTop, 6);
    EXPECT_EQ(g.xOffset, -3);
    EXPECT_EQ(g.cut.height, 42); // raised to pill height + top + 2
    EXPECT_EQ(g.mask, 38);

    // Sizes of zero or less count as not stored, so both fall back to the estimate.
    g = fitted({.width = -5, .height = 0, .top = std::nullopt, .x = std::nullopt});
    EXPECT_EQ(g.pillSize, (geo::Size{200, 26}));
    EXPECT_EQ(g.pillTop, 6);

    // A stored 0 must read back as 0 and a missing key as no value, because a top of 0 moves the
    // pill while no top means the estimate.
    base::MemoryDefaults d;
    d.setReal(IslandFit::topKey, 0);
    d.setReal(IslandFit::xKey, 2.5);
    const auto read = IslandFit::read(d);
    EXPECT_EQ(read.top, 0);
    EXPECT_EQ(read.x, 2.5);
    EXPECT_FALSE(read.width || read.height);
}

TEST(IslandGeometry, SystemIslandPicksTheSmallestCandidate) {
    Env env(flat());
    // The smaller one comes second, so taking the first match would fail here.
    env.windows.windows = std::vector{pill(200), pill(180)};
    auto found = IslandGeometry::systemIsland(env.in.screens[0], env.in);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (geo::Rect{870, 0, 180, 37}));

    // Equal areas: the front one stays.
    env.windows.windows = std::vector{pill(180, 37, 2, 1, "a"), pill(180, 37, 0, 2, "b")};
    // The two differ in top, 2 against 0, so y tells which was kept.
    EXPECT_EQ(IslandGeometry::systemIsland(env.in.screens[0], env.in)->y, 2);

    // Own windows and owners named like us never count.
    env.windows.windows =
        std::vector{pill(180, 37, 0, env.windows.pid), pill(170, 37, 0, 9, "TuLo Helper"), pill(200)};
    // Both excluded windows are smaller than 200 and would win if they counted; the owner's name
    // matches whatever its case.
    EXPECT_EQ(IslandGeometry::systemIsland(env.in.screens[0], env.in)->width, 200);
}

TEST(IslandGeometry, SystemIslandFilters) {
    struct Case {
        WindowDescription w;
        bool taken;
        const char* why;
    };
    // Pairs on either side of each limit: top from -1 to 14, height 16 to 56, width 50 to 420, all
    // inclusive, while the centre must be less than 24 from the screen's. Moving a limit by one
    // point breaks a row.
    const Case cases[] = {
        {pill(200, 37, -1), true, "one point above the top"},
        {pill(200, 37, 14), true, "top at 14"},
        {pill(200, 37, 15), false, "top at 15"},
        {pill(200, 37, -2), false, "top at -2"},
        {pill(200, 16), true, "16 high"},
        {pill(200, 15), false, "15 high"},
        {pill(200, 56), true, "56 high"},
        {pill(200, 57), false, "57 high"},
        {pill(50), true, "50 wide"},
        {pill(49), false, "49 wide"},
        {pill(420), true, "420 wide"},
        {pill(421), false, "421 wide"},
        {pill(200, 37, 0, 77, "x", 0), false, "normal layer"},
        {{77, 25, {960 - 100 + 23.9, 0, 200, 37}, "x"}, true, "centre 23.9 off"},
        {{77, 25, {960 - 100 + 24, 0, 200, 37}, "x"}, false, "centre 24 off"},
    };
    for (const auto& c : cases) {
        Env env(flat());
        env.windows.windows = std::vector{c.w};
        const auto found = IslandGeometry::systemIsland(env.in.screens[0], env.in);
        EXPECT_EQ(found.has_value(), c.taken) << c.why;
        if (found) {
            // The pill at top -1 is accepted, but its top is reported no higher than the screen's
            // edge.
            EXPECT_GE(found->y, 0) << c.why;
        }
    }
}

TEST(IslandGeometry, SystemIslandOnASecondScreen) {
    // A 1512 x 982 screen right of a 1920 x 1080 primary, their bottoms aligned: its top lies
    // 98 points below the primary's top in the window list's top-down coordinates.
    Env env(flat());
    ScreenDescription second;
    second.frame = {1920, 0, 1512, 982};
    second.visibleFrame = second.frame;
    env.in.screens.push_back(second);
    // The result is relative to the second screen: 2586 - 1920 = 666 across and 101 - 98 = 3 down.
    env.windows.windows =
        std::vector<WindowDescription>{{5, 25, {1920 + 756 - 90, 98 + 3, 180, 32}, "pilld"}};
    const auto found = IslandGeometry::systemIsland(second, env.in);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (geo::Rect{666, 3, 180, 32}));
    // The same window is far from the primary's centre, so it belongs to one screen only.
    EXPECT_FALSE(IslandGeometry::systemIsland(env.in.screens[0], env.in));
}

TEST(IslandGeometry, SystemIslandShiftsTheIsland) {
    Env env(flat(), 27);
    // Ten points right of centre; the stored x of 2 adds to that, giving the offset of 12.
    env.windows.windows = std::vector<WindowDescription>{{5, 25, {960 - 90 + 10, 4, 180, 32}, "pilld"}};
    env.in.fit.x = 2;
    const auto g = env.at("island");
    EXPECT_EQ(g.pillSize, (geo::Size{180, 32}));
    EXPECT_EQ(g.pillTop, 4);
    EXPECT_EQ(g.xOffset, 12);
    EXPECT_EQ(g.cut, (geo::Size{150, 38})); // 27 raised to 32 + 4 + 2

    env.windows.windows.reset(); // no list at all: estimate
    EXPECT_EQ(env.at("island").pillSize, (geo::Size{150, 22}));
}

TEST(IslandGeometry, ScreenChoice) {
    // The notched screen wins even when it is not the main one; else the main; else the first.
    GeometryInputs in;
    // These inputs set no version, which "center" does not depend on.
    in.screens = {flat(), notched()};
    in.mainIndex = 0;
    EXPECT_EQ(IslandGeometry::current("center", in).screenFrame.width, 1512);

    auto second = flat();
    second.frame = {1920, 0, 1280, 800};
    second.visibleFrame = {1920, 0, 1280, 770};
    in.screens = {flat(), second};
    in.mainIndex = 1;
    EXPECT_EQ(IslandGeometry::current("center", in).screenFrame.x, 1920);
    // The bar is 800 - 770 = 30, inside the 24 to 32 range, so it is used unchanged.
    EXPECT_EQ(IslandGeometry::current("center", in).cut.height, 30);
    in.mainIndex.reset();
    EXPECT_EQ(IslandGeometry::current("center", in).screenFrame.x, 0);

    in.screens.clear(); // no screen at all still gives a drawable island
    const auto none = IslandGeometry::current("center", in);
    EXPECT_EQ(none.cut, (geo::Size{150, 24}));
}
