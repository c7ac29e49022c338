#include "island/IslandMonitors.h"

#include "platform/fake/FakePointerMonitor.h"

#include <gtest/gtest.h>

namespace {

// An island window 400 x 100 at the top of a 1000 x 800 screen whose body takes the middle
// 200 x 40 of its top edge; everything else of the window lets clicks through.
struct Monitors : ::testing::Test {
    platform::FakePointerMonitor pointer;
    Phase phase = Phase::compact;
    bool byHold = false;
    int collapses = 0, begins = 0, ends = 0;
    const geo::Rect panel{300, 700, 400, 100};
    const geo::Rect body{400, 760, 200, 40};
    IslandMonitors monitors{pointer,
                            {[this] { return phase; }, [this] { return byHold; }, [this] { ++collapses; },
                             [this] { ++begins; }, [this] { ++ends; },
                             [this](geo::Point p) { return body.contains(p); }, [this] { return panel; }}};

    static constexpr geo::Point elsewhere{100, 100};
    static constexpr geo::Point onBody{500, 780};
    static constexpr geo::Point inMargin{320, 710};
};

} // namespace

TEST_F(Monitors, ClickOutsideCollapsesTheOpenPanel) {
    phase = Phase::open;
    pointer.press(inMargin);
    pointer.release();
    EXPECT_EQ(collapses, 0); // within the window's frame
    pointer.press(onBody);
    EXPECT_EQ(collapses, 0);
    pointer.press(elsewhere, platform::PointerMonitor::Button::right);
    EXPECT_EQ(collapses, 1);
    pointer.press(elsewhere, platform::PointerMonitor::Button::other);
    EXPECT_EQ(collapses, 1);
    phase = Phase::compact;
    pointer.press(elsewhere);
    EXPECT_EQ(collapses, 1);
}

TEST_F(Monitors, RecipeStripOpenedByHoldIgnoresClicksOutside) {
    phase = Phase::recipes;
    byHold = true;
    pointer.press(elsewhere);
    EXPECT_EQ(collapses, 0);
    byHold = false;
    pointer.press(elsewhere);
    EXPECT_EQ(collapses, 1);
}

TEST_F(Monitors, OnlyADragWithNewDragDataBeginsADrop) {
    pointer.press(elsewhere);
    pointer.drag({150, 150}); // a window move or a text selection
    EXPECT_EQ(begins, 0);
    pointer.startDragData();
    pointer.drag({200, 200});
    pointer.drag({250, 250});
    EXPECT_EQ(begins, 2);
    phase = Phase::drop;
    pointer.drag({300, 300});
    EXPECT_EQ(begins, 3);
    phase = Phase::open; // a drag never takes over the open panel
    pointer.drag({310, 300});
    EXPECT_EQ(begins, 3);
    pointer.release();
    EXPECT_EQ(ends, 1);
}

TEST_F(Monitors, DragsStartingOnTheIslandAreIgnored) {
    pointer.press(onBody);
    pointer.startDragData();
    pointer.drag({100, 100});
    EXPECT_EQ(begins, 0);
    EXPECT_TRUE(monitors.downInside());
    // Releasing over the island is the drop's business, not the monitors'.
    pointer.pointer = onBody;
    pointer.release();
    EXPECT_EQ(ends, 0);
    // The next press elsewhere takes the current count, so an old drag does not count again.
    pointer.press(elsewhere);
    pointer.drag({120, 120});
    EXPECT_EQ(begins, 0);
    EXPECT_EQ(monitors.dragCountAtDown(), 1);
}
