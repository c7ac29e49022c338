// The catch and the glowing edge on a real X server: app activations under openbox, the glow
// window's kind, shape and place in the stack, and its line on screen under xcompmgr.
#include "XShapeQuery.h"
#include "companion/EdgeGlow.h"
#include "companion/EdgePath.h"
#include "companion/Focus.h"
#include "companion/XcbActivations.h"
#include "island/HubFixture.h"
#include "platform/AppIdentity.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"
#include "shell/style/Look.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

using companion::Focus;

namespace {

// Keeps Qt's events running while it waits, in slices of up to 20 ms, since process output and
// window events arrive through them. The condition is asked once more after the deadline, so it
// must be harmless to call repeatedly. With a condition that stays false this is a plain delay
// that still handles events.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A helper process that is killed with its owner, and whose output is collected line by line.
// Lines come in only while events are processed, so a test looks for them inside waitFor.
struct Child {
    QProcess p;
    QStringList lines;
    Child(const QString& program, const QStringList& args) {
        // The handler captures this, so a Child must stay at its address; the tests hold it
        // through a unique_ptr. An unfinished line stays in the process buffer until its newline
        // comes.
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [this] {
            while (p.canReadLine())
                lines << QString::fromUtf8(p.readLine()).trimmed();
        });
        // Returns before the program is up. A program that cannot be started shows later, when the
        // wait for its effect runs out.
        p.start(program, args);
    }
    ~Child() {
        // Waiting after the kill lets the process end before its QProcess is destroyed.
        p.kill();
        p.waitForFinished(3000);
    }
    // Gives the first line with that prefix, or an empty string if none has come yet.
    QString line(const QString& prefix) const {
        for (const QString& l : lines)
            if (l.startsWith(prefix)) return l;
        return {};
    }
};

struct NoGlow final : companion::Glow {
    void show() override {}
    void hide() override {}
};

// Passes the real activations on and remembers which names came, so a test can tell that an
// activation arrived and was ignored.
struct Tap final : companion::Activations {
    // Named as the app does: through the identity rules and a desktop entry for the class.
    companion::XcbActivations real{[](const std::string& cls) {
        // The entry's window class matches that of the probe window, so the name becomes "Slack
        // Chat" and not the bare class "Slack". The tests look for exactly that name.
        platform::DesktopEntry slack;
        slack.id = "com.slack.Slack";
        slack.name = "Slack Chat";
        slack.startupWMClass = "Slack";
        return platform::IdentityTable{}.resolve(cls, {slack}).name;
    }};
    QStringList seen;
    void setHandler(Handler h) override {
        // Notes the name before passing it on, so seen holds it even when the receiver does
        // nothing with it.
        real.setHandler([this, h](const std::string& name, std::int64_t pid) {
            seen << QString::fromStdString(name);
            h(name, pid);
        });
    }
    void hide(std::int64_t pid) override { real.hide(pid); }
};

struct RecordingVisits final : services::Visits {
    void victoryLap(int) override {}
};

} // namespace

// Opens its own connection to the X server beside Qt's. Shapes, properties and stacking are thus
// read back from the server, not from what Qt believes it has set.
class Desktop : public testing_support::HubFixture {
protected:
    xcb_connection_t* x = nullptr;
    std::unique_ptr<Child> wm;

    void SetUp() override {
        HubFixture::SetUp();
        // xcb_connect returns an object even when it fails, so the error has to be asked for
        // separately, and TearDown disconnects in either case.
        x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
    }
    void TearDown() override {
        wm.reset();
        if (x) xcb_disconnect(x);
    }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
    // Creates the atom if no client has used the name yet; a failed request gives 0. Replies from
    // xcb are allocated with malloc, hence the free.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // Reads the first 32-bit value of a property of any type, which lets one helper serve both
    // _NET_SUPPORTING_WM_CHECK, a window, and WM_STATE. A property that is absent, empty or of
    // another format gives no value.
    std::optional<std::uint32_t> cardinal(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        std::optional<std::uint32_t> v;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            v = *static_cast<std::uint32_t*>(xcb_get_property_value(r));
        std::free(r);
        return v;
    }
    void startWindowManager() {
        wm = std::make_unique<Child>("openbox", QStringList{"--sm-disable"});
        // The window manager announces itself with this property on the root window. Windows
        // opened before that might not be managed, so tests wait here first.
        ASSERT_TRUE(waitFor([&] { return cardinal(root(), "_NET_SUPPORTING_WM_CHECK").has_value(); }))
            << "openbox did not start";
    }
    // Opens a window of the given class and returns once the window manager has put WM_STATE on
    // it, because activating or iconifying needs a managed window. A try that takes longer than 3
    // seconds is dropped, which kills its process, and a new one begins. After three tries it
    // returns null.
    std::unique_ptr<Child> probe(const char* cls, xcb_window_t* window) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto c = std::make_unique<Child>(TULO_KEY_PROBE, QStringList{"probe", cls, cls});
            EXPECT_TRUE(waitFor([&] { return !c->line("window ").isEmpty(); }));
            *window = c->line("window ").mid(7).toUInt();
            if (waitFor([&] { return cardinal(*window, "WM_STATE").has_value(); }, 3000)) return c;
        }
        ADD_FAILURE() << "the window manager never took on " << cls;
        return nullptr;
    }
    // Blocks until xdotool ends, and no Qt events run meanwhile. The activation therefore reaches
    // the handlers in the waitFor that follows.
    void activate(xcb_window_t window) {
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
    }
    // X lists the children of the root from bottom to top, so a smaller index means further down
    // in the stack.
    std::vector<xcb_window_t> stack() {
        auto* r = xcb_query_tree_reply(x, xcb_query_tree(x, root()), nullptr);
        std::vector<xcb_window_t> out;
        if (r)
            out.assign(xcb_query_tree_children(r),
                       xcb_query_tree_children(r) + xcb_query_tree_children_length(r));
        std::free(r);
        return out;
    }
    int shapeRects(xcb_window_t w, xcb_shape_kind_t kind, QRect* extents = nullptr) {
        return shapeRectsOf(x, w, kind, extents);
    }
};

TEST_F(Desktop, ABlocklistedAppComingToTheFrontIsCaughtAndBackToWorkIconifiesIt) {
    startWindowManager();
    NoGlow glow;
    Tap tap;
    RecordingVisits visits;
    Focus focus(Focus::Deps{hub(), clock, defaults, fakes.crew, visits, glow, tap, "", ""});
    focus.start(25, false);
    // Clears whatever alert the start put up, so that the next one can only come from the
    // activation.
    hub().dismissAlert();
    // One of the 25 minutes passes, which is why the alert speaks of 24m.
    clock.advance(60);

    xcb_window_t slack = 0;
    auto slackApp = probe("Slack", &slack);
    ASSERT_TRUE(slackApp);
    activate(slack);
    ASSERT_TRUE(waitFor([&] { return hub().alert().has_value(); })) << tap.seen.join(",").toStdString();
    EXPECT_EQ(shownTitle(), "Slack Chat? 24m of focus left");
    hub().runAlertAction(1); // "Back to work"
    // The first value of WM_STATE is the window's state, and 3 is the iconic one.
    EXPECT_TRUE(waitFor([&] { return cardinal(slack, "WM_STATE") == std::optional<std::uint32_t>(3); }))
        << "not iconified";
    EXPECT_FALSE(hub().alert());

    // In a break the same app comes to the front unnoticed.
    focus.start(5, true);
    // Forgets the first Slack window; otherwise its name would satisfy the wait below at once.
    tap.seen.clear();
    xcb_window_t other = 0;
    auto otherApp = probe("Slack", &other);
    ASSERT_TRUE(otherApp);
    activate(other);
    // Nothing visible is supposed to happen, so the test first makes sure the activation arrived.
    // Checking straight away would pass even if the event were still on its way.
    ASSERT_TRUE(waitFor([&] { return tap.seen.contains("Slack Chat"); }));
    EXPECT_EQ(focus.caught(), 0);
    EXPECT_FALSE(hub().alert());
}

// The timer shows the glow and the glow reads the timer: the timer gets this and the glow is
// set in once both exist.
struct LateGlow final : companion::Glow {
    // Null until the fixture fills it in; calls before that are dropped.
    companion::Glow* real = nullptr;
    void show() override {
        if (real) real->show();
    }
    void hide() override {
        if (real) real->hide();
    }
};

// Delivers no activations, so windows opened by the glow tests cannot cause a catch.
struct Quiet final : companion::Activations {
    void setHandler(Handler) override {}
    void hide(std::int64_t) override {}
};

// Ties the timer and the real glow together in three steps: the timer gets late as its glow, the
// glow is built on the timer, and late is then pointed at the glow.
class GlowDesktop : public Desktop {
protected:
    platform::XcbDesktop desk;
    platform::QtScreens screens;
    LateGlow late;
    Quiet quiet;
    RecordingVisits visits;
    std::unique_ptr<Focus> focus;
    std::unique_ptr<companion::EdgeGlow> glow;
    std::unique_ptr<Child> compositor;

    void SetUp() override {
        Desktop::SetUp();
        focus = std::make_unique<Focus>(
            Focus::Deps{hub(), clock, defaults, fakes.crew, visits, late, quiet, "", ""});
        glow = std::make_unique<companion::EdgeGlow>(*focus, hub(), screens, desk);
        late.real = glow.get();
    }
    void TearDown() override {
        // The glow was built on *focus, so it has to go before it.
        glow.reset();
        focus.reset();
        // Stopping the compositor here lets another test start on a desktop without one.
        compositor.reset();
        Desktop::TearDown();
    }
    // Needs a shown glow, since window() is null while there is none.
    xcb_window_t glowWindow() { return xcb_window_t(glow->window()->winId()); }
    // A window with this flag is left alone by the window manager: no frame, no focus, no
    // placement. A failed request counts as false.
    bool overrideRedirect(xcb_window_t w) {
        auto* a = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr);
        const bool o = a && a->override_redirect;
        std::free(a);
        return o;
    }
    // Captures the whole root window, so the picture includes what the compositor has blended. An
    // unreadable file gives a null image.
    QImage screenshot(const QString& name) {
        const QString file = QStringLiteral(TULO_SHOT_DIR "/") + name + ".png";
        QProcess::execute("import", {"-window", "root", file});
        return QImage(file);
    }
    // Red, green and blue must each lie less than 60 from the hub's accent, which leaves room for
    // a line blended with its backdrop.
    bool tinted(const QImage& shot, int x0, int y0) {
        const QColor c = shot.pixelColor(x0, y0);
        const QColor t = hub().property("accent").value<QColor>();
        return std::abs(c.red() - t.red()) < 60 && std::abs(c.green() - t.green()) < 60 &&
               std::abs(c.blue() - t.blue()) < 60;
    }
};

TEST_F(GlowDesktop, WithoutACompositorThePanelIsCutToTheLinesBandAndTakesNoInput) {
    // Without a compositor a window cannot be see-through, so the panel has to be cut to shape
    // instead; this case holds only while none runs.
    ASSERT_FALSE(desk.compositing());
    // Takes the island's part: a frameless window outside the window manager's control, raised to
    // level 27 at the top of the screen.
    QWindow island;
    island.setFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    island.setGeometry(800, 0, 300, 40);
    island.show();
    desk.setLevel(island.winId(), 27);

    focus->start(25, false);
    ASSERT_TRUE(glow->window());
    const xcb_window_t w = glowWindow();
    ASSERT_TRUE(waitFor([&] { return glow->window()->isExposed(); }));
    EXPECT_TRUE(overrideRedirect(w));
    EXPECT_EQ(shapeRects(w, XCB_SHAPE_SK_INPUT), 0) << "clicks pass through everywhere";
    QRect band;
    EXPECT_GT(shapeRects(w, XCB_SHAPE_SK_BOUNDING, &band), 0);
    EXPECT_EQ(band, QRect(0, 0, 1920, 1080)) << "the whole outline at the start";
    // The extents are a bounding box and would look the same for an uncut panel, so the hole in
    // the middle is checked on its own.
    EXPECT_FALSE(glow->view()->band().contains(QPoint(960, 540)));
    const auto order = stack();
    const auto at = [&](xcb_window_t v) { return std::find(order.begin(), order.end(), v) - order.begin(); };
    EXPECT_LT(at(w), at(xcb_window_t(island.winId()))) << "below the island";

    // Half time: the band is recut to the right half of the outline.
    clock.advance(750);
    // 750 of 1500 seconds have passed, so exactly 0.5 is left, a value a double holds without
    // rounding.
    focus->tick(clock.now());
    ASSERT_TRUE(waitFor([&] { return glow->view()->shownFraction() == 0.5; }, 3000));
    // The cut reaches the server with Qt's next flush.
    waitFor([&] { return shapeRects(w, XCB_SHAPE_SK_BOUNDING, &band) > 0 && band.left() >= 950; }, 2000);
    // The outline's top centre is at x = 960, so up to 10 pixels of the band may reach left of it.
    // The right edge is inclusive: 1920 - 1 = 1919.
    EXPECT_GE(band.left(), 950);
    EXPECT_EQ(band.right(), 1919);

    QWindow* const shown = glow->window();
    glow->show(); // a second show keeps the one panel
    EXPECT_EQ(glow->window(), shown);
    focus->togglePause();
    EXPECT_TRUE(glow->look().paused);
    focus->end();
    EXPECT_FALSE(glow->window());
    glow->hide(); // nothing to hide

    focus->start(5, true);
    EXPECT_EQ(glow->look().tint, Look::green()) << "a break glows green";
    EXPECT_NE(glow->window(), nullptr);
}

TEST_F(GlowDesktop, UnderACompositorTheLineRunsClockwiseAndDimsWhenPaused) {
    // Paints a dark grey backdrop, so that a pixel without the line is far from the accent.
    QProcess::execute("hsetroot", {"-solid", "#202020"});
    compositor = std::make_unique<Child>("xcompmgr", QStringList{});
    ASSERT_TRUE(waitFor([&] { return desk.compositing(); })) << "xcompmgr did not start";
    focus->start(25, false);
    ASSERT_TRUE(waitFor([&] { return glow->window() && glow->window()->isExposed(); }));
    // An empty band means the panel is not cut: the compositor makes the rest transparent.
    EXPECT_TRUE(glow->view()->band().isEmpty());
    waitFor([] { return false; }, 400); // the compositor's first frames
    const QImage start = screenshot("glow-start");
    ASSERT_FALSE(start.isNull());
    // The line runs clockwise from the top centre, so these two points lie on its last stretch.
    // They are lit at the start and the first to go dark.
    EXPECT_TRUE(tinted(start, 600, 1)) << "top, left of the centre";
    EXPECT_TRUE(tinted(start, 1, 540)) << "left side";
    EXPECT_FALSE(tinted(start, 960, 540)) << "the middle stays clear";

    clock.advance(750);
    focus->tick(clock.now());
    ASSERT_TRUE(waitFor([&] { return glow->view()->shownFraction() == 0.5; }, 3000));
    waitFor([] { return false; }, 400);
    const QImage half = screenshot("glow-half");
    // What remains at half time is the first half of the run: right along the top, down the right
    // side and back to the bottom centre.
    EXPECT_TRUE(tinted(half, 1300, 1)) << "top, right of the centre";
    EXPECT_TRUE(tinted(half, 1918, 540)) << "right side";
    EXPECT_TRUE(tinted(half, 1200, 1078)) << "bottom, right of the centre";
    EXPECT_FALSE(tinted(half, 600, 1)) << "top, left of the centre: gone";
    EXPECT_FALSE(tinted(half, 1, 540)) << "left side: gone";

    focus->togglePause();
    waitFor([] { return false; }, 400);
    const QImage paused = screenshot("glow-paused");
    // Compares one pixel of the right side, which is still lit at half time, before and after the
    // pause.
    const QColor on = half.pixelColor(1918, 540), dim = paused.pixelColor(1918, 540);
    EXPECT_LT(dim.value(), on.value()) << "paused, the line is faint";
}
