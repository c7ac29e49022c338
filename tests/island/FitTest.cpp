/*
 * Checks how an island's geometry and content size become a window frame and a stacking level, and
 * when a window takes them on. Frame and level are first tested as plain functions of their
 * inputs. The fitter is then driven through successive targets on a hand-moved clock, with its
 * callbacks recording what it applies. Growth shows at once, while a shrink under the notch waits
 * 0.55 s on a frame covering both sizes.
 */
#include "island/Fit.h"

#include "base/ManualScheduler.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The screen's middle is 1512 / 2 = 756 and its top edge 982; the expected frames below are
// written from these two numbers.
IslandGeometry notch() {
    IslandGeometry g;
    g.screenFrame = {0, 0, 1512, 982};
    g.cut = {200, 38};
    g.hasNotch = true;
    return g;
}

// Here quiet comes before handle, the reverse of their order in Fit::Inputs, so the last two
// arguments must not be copied across as they stand.
Fit::Inputs at(IslandGeometry g, geo::Size content, bool quiet = true, bool handle = false) {
    return {g, content, handle, quiet};
}

// Records each frame and level the fitter applies. The fitter comes last because it is built on
// the clock and its callbacks write to the lists; they capture this, so a Window must stay where
// it was made.
struct Window {
    base::ManualScheduler clock;
    std::vector<geo::Rect> frames;
    std::vector<int> levels;
    Fit::Fitter fitter{clock, [this](const geo::Rect& r) { frames.push_back(r); },
                       [this](int l) { levels.push_back(l); }};
};

} // namespace

TEST(Fit, Frames) {
    struct Case {
        Fit::Inputs in;
        geo::Rect frame;
        const char* what;
    };
    auto below = notch();
    below.below = true;
    below.mask = 38;
    auto pill = notch();
    pill.onIsland = true;
    pill.pillTop = 5;
    auto flush = pill;
    flush.pillTop = 1;
    auto right = notch();
    right.hasNotch = false;
    right.xOffset = 270;
    // Quiet adds 14 on each side and nothing in height: 260 + 28 = 288. Otherwise it is 38 on each
    // side and 28 in height: 336 x 66. The handle below starts 42 under the top, the mask of 38
    // plus 4. A handle on a pill starts at pillTop - 3, so 5 gives 2, and 1 gives 0, not -2. The
    // shift moves the middle: 756 + 270 = 1026.
    const Case cases[] = {
        {at(notch(), {260, 38}), {756 - 144, 982 - 38, 288, 38}, "quiet compact hangs from the top"},
        {at(notch(), {260, 38}, false), {756 - 168, 982 - 66, 336, 66}, "halo awake"},
        {at(notch(), {820, 266}, false), {756 - 448, 982 - 294, 896, 294}, "open"},
        {at(below, {120, 30}, true, true), {756 - 74, 982 - 42 - 30, 148, 30}, "below handle"},
        {at(below, {820, 266}, false), {756 - 448, 982 - 294, 896, 294}, "below opened"},
        {at(pill, {234, 38}, true, true), {756 - 131, 982 - 2 - 38, 262, 38}, "handle on a pill"},
        {at(flush, {234, 38}, true, true), {756 - 131, 982 - 38, 262, 38}, "pill top under 3"},
        {at(pill, {500, 100}, false), {756 - 288, 982 - 128, 576, 128}, "alert over a pill"},
        {at(right, {260, 38}), {1026 - 144, 982 - 38, 288, 38}, "right of the notch"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fit::frame(c.in), c.frame) << c.what;
}

TEST(Fit, Levels) {
    auto below = notch();
    below.below = true;
    auto pill = notch();
    pill.onIsland = true;
    // Under the notch the level stays at 27 whether quiet or not; "below" changes level on
    // opening, and a pill has one level for both.
    EXPECT_EQ(Fit::level(at(notch(), {}, true, false)), 27);
    EXPECT_EQ(Fit::level(at(notch(), {}, false, false)), 27);
    EXPECT_EQ(Fit::level(at(below, {}, true, true)), 27);
    EXPECT_EQ(Fit::level(at(below, {}, false, false)), 1000);
    EXPECT_EQ(Fit::level(at(pill, {}, true, true)), Fit::Level::assistiveTechHigh);
    EXPECT_EQ(Fit::level(at(pill, {}, false, false)), Fit::Level::assistiveTechHigh);
    // The stacking order the desktop sees.
    EXPECT_LT(Fit::Level::normal, Fit::Level::floating);
    EXPECT_LT(Fit::Level::floating, Fit::Level::island);
    EXPECT_LT(Fit::Level::island, Fit::Level::expandedBelow);
    EXPECT_LT(Fit::Level::expandedBelow, Fit::Level::assistiveTechHigh);
}

TEST(Fit, GrowsAtOnceAndShrinksLater) {
    Window w;
    const auto compact = at(notch(), {260, 38});
    const auto open = at(notch(), {820, 266}, false);
    w.fitter.fit(compact, true);
    ASSERT_EQ(w.frames.size(), 1u);
    EXPECT_EQ(w.levels, std::vector<int>{27});

    w.fitter.fit(open, false);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(open));

    // Collapsing keeps the open frame (it covers the compact one) for 0.55 s.
    w.fitter.fit(compact, false);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(open));
    EXPECT_TRUE(w.fitter.shrinkPending());
    w.clock.advance(0.54);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(open));
    w.clock.advance(0.01);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(compact));
    EXPECT_EQ(w.frames.size(), 4u); // compact, open, union, compact

    // The same target again does nothing.
    w.fitter.fit(compact, false);
    EXPECT_EQ(w.frames.size(), 4u);
    // Both targets have level 27, so it is applied just once across all the moves.
    EXPECT_EQ(w.levels.size(), 1u);
}

TEST(Fit, ReopeningCancelsTheShrink) {
    Window w;
    const auto compact = at(notch(), {260, 38});
    const auto open = at(notch(), {820, 266}, false);
    w.fitter.fit(open, true);
    w.fitter.fit(compact, false);
    w.clock.advance(0.3);
    w.fitter.fit(open, false);
    EXPECT_FALSE(w.fitter.shrinkPending());
    // Runs well past the moment the first shrink was due, so a timer left alive would show up as
    // the compact frame.
    w.clock.advance(1);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(open));
}

TEST(Fit, UnionWhenOnlyOneSideShrinks) {
    // From an alert (500 x 100 content) to a wider, shallower drop zone: the window first covers
    // both, then takes the drop zone's frame.
    Window w;
    const auto alert = at(notch(), {500, 100}, false);
    const auto drop = at(notch(), {780, 60}, false);
    w.fitter.fit(alert, true);
    w.fitter.fit(drop, false);
    const auto a = Fit::frame(alert);
    const auto d = Fit::frame(drop);
    EXPECT_EQ(w.fitter.frameNow(), a.united(d));
    // The alert is {468, 854, 576, 128} and the drop zone {328, 894, 856, 88}, so the union is
    // {328, 854, 856, 128}: the width of one and the height of the other.
    EXPECT_EQ(w.fitter.frameNow(), (geo::Rect{d.x, a.y, d.width, a.height}));
    w.clock.advance(0.55);
    EXPECT_EQ(w.fitter.frameNow(), d);
}

TEST(Fit, ShrinksAtOnceBelowOnAPillOrWhenImmediate) {
    auto below = notch();
    below.below = true;
    below.mask = 38;
    auto pill = notch();
    pill.onIsland = true;
    for (const auto& g : {below, pill}) {
        Window w;
        w.fitter.fit(at(g, {820, 266}, false), true);
        // Not immediate, yet no shrink is left pending: in these two placements the geometry alone
        // decides.
        w.fitter.fit(at(g, {120, 30}, true, true), false);
        EXPECT_EQ(w.fitter.frameNow(), Fit::frame(at(g, {120, 30}, true, true)));
        EXPECT_FALSE(w.fitter.shrinkPending());
    }
    Window w;
    // Under the notch the same move would wait, so here it is the immediate flag that skips the
    // delay.
    w.fitter.fit(at(notch(), {820, 266}, false), true);
    w.fitter.fit(at(notch(), {260, 38}), true);
    EXPECT_EQ(w.fitter.frameNow(), Fit::frame(at(notch(), {260, 38})));

    // "below": the handle sits at 27 and rises to 1000 once it opens.
    Window b;
    b.fitter.fit(at(below, {120, 30}, true, true), true);
    b.fitter.fit(at(below, {820, 266}, false), false);
    EXPECT_EQ(b.levels, (std::vector<int>{27, 1000}));
}
