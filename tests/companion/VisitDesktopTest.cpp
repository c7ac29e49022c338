// The visits' strip on a real X server: where it sits under a top bar, that clicks go through it
// to the window below, its cut without a compositor, and a visit on screen under xcompmgr.
#include "XShapeQuery.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "companion/VisitPanel.h"
#include "companion/Visits.h"
#include "island/FakeNeighbours.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// Keeps Qt's events flowing while it polls, since exposure and property changes arrive through
// them. The condition is asked once more at the end, so one that comes true at the deadline still
// counts.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The condition never holds, so events are processed for the full time. Meant for waits where
// there is nothing to ask about.
void settle(int ms) {
    waitFor([] { return false; }, ms);
}

// Ties a helper program to a scope: it is killed and waited for on destruction, so a window
// manager or compositor doesn't linger into the next test.
struct Child {
    QProcess p;
    Child(const QString& program, const QStringList& args) { p.start(program, args); }
    ~Child() {
        p.kill();
        p.waitForFinished(3000);
    }
};

// A window that notes the presses it gets.
class Target : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

} // namespace

// Two kinds of time meet here: visits move on the manual clock, while the X server and its helpers
// need real time through waitFor and settle. A separate X connection lets the tests ask the server
// what it really holds, not what Qt believes.
class VisitDesktop : public ::testing::Test {
protected:
    xcb_connection_t* x = nullptr;
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    testing_support::FakeNeighbours fakes;
    platform::QtScreens screens;
    platform::XcbDesktop desk;
    std::unique_ptr<companion::Visits> visits;
    std::unique_ptr<companion::VisitPanel> panel;
    std::unique_ptr<Child> wm, compositor;
    xcb_window_t bar = 0;

    void SetUp() override {
        x = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for
        // instead of testing for null.
        ASSERT_FALSE(xcb_connection_has_error(x));
        visits = std::make_unique<companion::Visits>(companion::Visits::Deps{
            clock, defaults, sounds, screens, fakes.onAir, fakes.buddy, [] { return 0.0; }, "UTC"});
        panel = std::make_unique<companion::VisitPanel>(*visits, desk, clock);
        visits->setStrip(panel.get());
    }
    void TearDown() override {
        // Visits is told to forget the strip before the panel goes, or it would keep a pointer to
        // a destroyed object. The helper programs go after the panel, while the display connection
        // is closed last.
        visits->setStrip(nullptr);
        panel.reset();
        compositor.reset();
        wm.reset();
        if (x) xcb_disconnect(x);
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
    xcb_atom_t atom(const char* name) {
        // The 0 asks for the atom to be created if no one has used it yet. The reply is malloc'ed
        // by xcb and belongs to the caller, as with the other replies here.
        auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // openbox with a 30-pixel top bar: a dock window that reserves the top of the screen.
    void startDesktopWithTopBar() {
        // First waits for the window manager to announce itself on the root window, then for it to
        // adopt the bar, then for Qt to learn the new work area. The strip's place depends on the
        // last of these.
        wm = std::make_unique<Child>("openbox", QStringList{"--sm-disable"});
        ASSERT_TRUE(waitFor([&] {
            auto* r = xcb_get_property_reply(
                x, xcb_get_property(x, 0, root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            // One window id is 4 bytes; an absent property gives a reply of length 0.
            const bool up = r && xcb_get_property_value_length(r) >= 4;
            std::free(r);
            return up;
        })) << "openbox did not start";
        // A window mapped while openbox still starts up can go unmanaged: try again until it is.
        for (int attempt = 0; attempt < 3 && !managed(bar); ++attempt) {
            // The earlier bar was never adopted; it is removed so that two bars can't both be on
            // screen.
            if (bar) xcb_destroy_window(x, bar);
            bar = makeBar();
            waitFor([&] { return managed(bar); }, 3000);
        }
        ASSERT_TRUE(managed(bar)) << "openbox never took on the bar";
        ASSERT_TRUE(waitFor([] { return QGuiApplication::primaryScreen()->availableGeometry().top() == 30; }))
            << "the work area never left room for the bar";
    }
    // The type and struts are set before the window is mapped, because the window manager reads
    // them when it takes the window on. The flush sends the queued requests, as xcb does not do so
    // by itself here.
    xcb_window_t makeBar() {
        const xcb_window_t w = xcb_generate_id(x);
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        const std::uint32_t values[] = {0x303030};
        xcb_create_window(x, XCB_COPY_FROM_PARENT, w, root(), 0, 0, 1920, 30, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL, values);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                            &dock);
        // The order is left, right, top, bottom, then a start and end for each side. So 30 pixels
        // are reserved at the top, from x 0 to 1919.
        const std::uint32_t strut[12] = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32,
                            12, strut);
        // The older property holds just the first four values, so the same array serves with a
        // count of 4.
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                            strut);
        xcb_map_window(x, w);
        xcb_flush(x);
        return w;
    }
    // A window manager sets WM_STATE on the windows it manages, so its presence is the proof. A
    // zero id means no bar has been made yet.
    bool managed(xcb_window_t w) {
        if (!w) return false;
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atom("WM_STATE"), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const bool m = r && xcb_get_property_value_length(r) > 0;
        std::free(r);
        return m;
    }
    // Bottom to top, as the server lists children: a higher index means further in front. Empty if
    // the query fails.
    std::vector<xcb_window_t> stack() {
        auto* r = xcb_query_tree_reply(x, xcb_query_tree(x, root()), nullptr);
        std::vector<xcb_window_t> out;
        if (r)
            out.assign(xcb_query_tree_children(r),
                       xcb_query_tree_children(r) + xcb_query_tree_children_length(r));
        std::free(r);
        return out;
    }
    xcb_window_t strip() { return xcb_window_t(panel->window()->winId()); }
    // The position is relative to the parent window, which equals screen coordinates for one that
    // sits directly on the root. A failed query gives an empty rectangle.
    QRect geometryOf(xcb_window_t w) {
        auto* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
        QRect r;
        if (g) r = QRect(g->x, g->y, g->width, g->height);
        std::free(g);
        return r;
    }
    int shapeRects(xcb_window_t w, xcb_shape_kind_t kind, QRect* extents = nullptr) {
        return shapeRectsOf(x, w, kind, extents);
    }
    bool overrideRedirect(xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
        const bool o = a && a->override_redirect;
        std::free(a);
        return o;
    }
    // Captures the root window with an outside tool, so it shows what the server displays. If
    // nothing was written, the image is null.
    QImage screenshot(const QString& name) {
        const QString file = QStringLiteral(TULO_SHOT_DIR "/") + name + ".png";
        QProcess::execute("import", {"-window", "root", file});
        return QImage(file);
    }
};

TEST_F(VisitDesktop, TheStripSitsUnderTheTopBarAcrossTheScreenAndClicksGoThroughIt) {
    startDesktopWithTopBar();
    // A window under the strip's place, reached only if the strip lets the click through.
    Target below;
    // Bypassing the window manager keeps this window exactly where it is put, without a frame or a
    // place of the manager's choosing.
    below.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    below.setGeometry(0, 30, 1920, 300);
    below.show();
    ASSERT_TRUE(waitFor([&] { return below.isExposed(); }));

    // The island: one of our windows at a higher level, which the strip stays under.
    QWindow island;
    island.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    island.setGeometry(810, 30, 300, 40);
    island.show();
    ASSERT_TRUE(waitFor([&] { return island.isExposed(); }));
    desk.setLevel(island.winId(), 27);

    visits->victoryLap(25);
    ASSERT_TRUE(panel->window());
    ASSERT_TRUE(waitFor([&] { return panel->window()->isExposed(); }));
    const xcb_window_t w = strip();
    // Stacking requests take a moment to reach the server, so the order is read only after a
    // pause.
    settle(200);
    const auto order = stack();
    // Turns a window into its place in the stack. One that isn't listed gets an index past the
    // end, as if it were in front of them all.
    const auto at = [&](xcb_window_t v) { return std::find(order.begin(), order.end(), v) - order.begin(); };
    EXPECT_LT(at(w), at(xcb_window_t(island.winId()))) << "under the island";
    EXPECT_GT(at(w), at(xcb_window_t(below.winId()))) << "over other windows";
    EXPECT_TRUE(overrideRedirect(w));
    EXPECT_EQ(geometryOf(w), QRect(0, 30, 1920, 96)) << "full width, its top on the bar's bottom edge";
    // An empty input shape leaves the pointer nothing to hit, so the server hands clicks to the
    // window below.
    EXPECT_EQ(shapeRects(w, XCB_SHAPE_SK_INPUT), 0) << "no part of it takes the pointer";

    // The figure walks through the point clicked at; the click still lands below.
    clock.advance(3.0);
    settle(100);
    // The strip covers y 30 to 125, so a click at y 90 is well inside it and can reach the lower
    // window only by passing through.
    QProcess::execute("xdotool", {"mousemove", "960", "90", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return below.presses > 0; }, 3000));

    // The strip goes away after the visit and comes back in the same window for the next one.
    clock.advance(4.7);
    EXPECT_FALSE(visits->showing());
    EXPECT_TRUE(waitFor([&] { return !panel->window()->isVisible(); }));
    EXPECT_FALSE(panel->clock().running()) << "no frames while nothing shows";
    // Remembered to show that the second visit reuses the window and doesn't build a new one.
    const QQuickView* built = panel->window();
    visits->victoryLap(30);
    EXPECT_EQ(panel->window(), built);
    EXPECT_TRUE(panel->window()->isVisible());
}

TEST_F(VisitDesktop, WithoutACompositorTheStripIsCutToTheFigureAndTheBubble) {
    // Needs a server with no compositor running; otherwise the strip would not have to be cut at
    // all.
    ASSERT_FALSE(desk.compositing());
    visits->victoryLap(25);
    ASSERT_TRUE(waitFor([&] { return panel->window()->isExposed(); }));
    const xcb_window_t w = strip();

    clock.advance(1.0); // walking in, no bubble
    // Asks the walk for the pose at the time the panel last showed, so the expected point matches
    // the drawn figure and not merely the clock.
    const VisitWalk::Pose walking = VisitWalk::at(panel->shownTime(), 1920);
    const QPoint figure(int(walking.x), int(walking.y));
    QRect cut;
    // The cut reaches the server with Qt's next flush.
    EXPECT_TRUE(
        waitFor([&] { return shapeRects(w, XCB_SHAPE_SK_BOUNDING, &cut) > 0 && cut.contains(figure); }, 3000))
        << "around the figure";
    EXPECT_LT(cut.width(), 150);
    // (960, 22) is where the bubble comes up: the middle of a 1920-wide strip, 22 down.
    EXPECT_FALSE(cut.contains(QPoint(960, 22))) << "no bubble yet";

    clock.advance(2.0); // at the centre, under the bubble
    // The old cut may still be in place right after the clock moves, so this polls until the new
    // one includes the bubble.
    EXPECT_TRUE(waitFor(
        [&] { return shapeRects(w, XCB_SHAPE_SK_BOUNDING, &cut) > 0 && cut.contains(QPoint(960, 22)); },
        3000))
        << "the bubble";
    EXPECT_TRUE(cut.contains(QPoint(960, 64))) << "the figure";
    EXPECT_FALSE(cut.contains(QPoint(100, 64)));
    EXPECT_LT(cut.width(), 1000) << "the rest of the strip is cut away";
}

TEST_F(VisitDesktop, AVisitMidWayShowsTheFigureUnderItsBubbleOverTheDesktop) {
    // A known flat colour behind the strip makes any pixel it leaves clear easy to recognise.
    QProcess::execute("hsetroot", {"-solid", "#3a6ea5"});
    compositor = std::make_unique<Child>("xcompmgr", QStringList{});
    ASSERT_TRUE(waitFor([&] { return desk.compositing(); })) << "xcompmgr did not start";
    fakes.buddy.nameValue = "Miso";
    visits->victoryLap(25);
    ASSERT_TRUE(waitFor([&] { return panel->window()->isExposed(); }));
    clock.advance(3.5);
    settle(500); // the compositor's frames
    const QImage shot = screenshot("visit-mid");
    ASSERT_FALSE(shot.isNull());
    const QColor desktop(0x3a, 0x6e, 0xa5);
    // Allows a difference of up to 11 in each channel, so small rounding in blending or capture
    // doesn't matter.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
               std::abs(a.blue() - b.blue()) < 12;
    };
    // No top bar runs in this test, so the strip starts at the top of the screen and its
    // coordinates are those of the screenshot.
    EXPECT_TRUE(near(shot.pixelColor(200, 60), desktop)) << "the strip is clear away from the visit";
    EXPECT_TRUE(near(shot.pixelColor(960, 300), desktop)) << "below the strip";
    // The bubble: a black capsule at the centre, 22 points from the top, with white text.
    const auto* bubbleItem = panel->window()->rootObject()->findChild<QQuickItem*>("visitBubble");
    ASSERT_TRUE(bubbleItem);
    // The bubble's width depends on its text, so the sample point is worked out from it: 8 pixels
    // in from the left edge. A width of 200 would give x 868.
    const QColor bubble = shot.pixelColor(int(960 - bubbleItem->width() / 2 + 8), 22);
    EXPECT_LT(bubble.value(), 60) << "the bubble's fill";
    // Counts columns with a bright pixel in either of two rows, so one column adds at most 1. A
    // few are enough to prove text without depending on the font's exact shapes.
    int light = 0;
    for (int px = 900; px < 1020; ++px)
        light += shot.pixelColor(px, 18).value() > 180 || shot.pixelColor(px, 22).value() > 180;
    EXPECT_GT(light, 3) << "its text";
    // The figure at the centre, 64 points down: not the desktop's colour.
    EXPECT_FALSE(near(shot.pixelColor(960, 64), desktop));
}

TEST_F(VisitDesktop, ABubbleIsNeverWiderThanTheStripAndItsLongLineEndsInAnEllipsis) {
    // 400 wide letters need far more room than the 1920-pixel strip has, which forces the limit to
    // apply.
    fakes.buddy.nameValue = std::string(400, 'M');
    visits->victoryLap(25);
    ASSERT_TRUE(waitFor([&] { return panel->window()->isExposed(); }));
    clock.advance(3.0);
    settle(100);
    QQuickItem* root = panel->window()->rootObject();
    auto* bubble = root->findChild<QQuickItem*>("visitBubble");
    auto* sub = root->findChild<QQuickItem*>("bubbleSub");
    ASSERT_TRUE(bubble && sub);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_LE(bubble->width(), 1920);
    EXPECT_GE(bubble->x(), 0);
    // The name's overflow must be cut in the lower line alone; the main line has to stay whole.
    EXPECT_TRUE(sub->property("truncated").toBool());
    EXPECT_FALSE(root->findChild<QQuickItem*>("bubbleLine")->property("truncated").toBool());
}
