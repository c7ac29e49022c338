// The desktop's raw pointer input, on a display of its own with a second client acting as the
// device (XTest): motion is reported once per watch, and input that a reply wait reads early is
// still handled.
#include "platform/x11/XcbDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

struct Device {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    ~Device() { xcb_disconnect(c); }
    // Sends one input event and waits until the server has handled it.
    void send(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0) {
        const xcb_window_t where = type == XCB_MOTION_NOTIFY ? root : XCB_NONE;
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, where, std::int16_t(x), std::int16_t(y), 0);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    void moveTo(int x, int y) { send(XCB_MOTION_NOTIFY, 0, x, y); }
};

bool waitFor(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void settle(int ms) {
    waitFor([] { return false; }, ms);
}

class DesktopMotion : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        desktop = std::make_unique<platform::XcbDesktop>();
        if (!desktop->available()) GTEST_SKIP() << "needs XInput 2.2";
    }
    // A round trip on the desktop's connection: what it asked of the server is in place.
    void sync() { desktop->anyButtonDown(); }
    std::unique_ptr<platform::XcbDesktop> desktop;
    Device device;
};

} // namespace

TEST_F(DesktopMotion, ReportsOneMoveThenWaitsToBeAskedAgain) {
    int reports = 0;
    auto count = [&] { ++reports; };
    device.moveTo(50, 50);
    desktop->watchMotion(count);
    sync();
    for (int i = 0; i < 5; ++i)
        device.moveTo(100 + 10 * i, 100);
    EXPECT_TRUE(waitFor([&] { return reports == 1; }));
    settle(150);
    EXPECT_EQ(reports, 1) << "five moves, one watch: one report";

    desktop->watchMotion(count);
    sync();
    device.moveTo(300, 300);
    EXPECT_TRUE(waitFor([&] { return reports == 2; }));

    desktop->watchMotion({});
    sync();
    device.moveTo(400, 300);
    settle(150);
    EXPECT_EQ(reports, 2) << "no watch, no report";

    // The pointer in points with the origin at the bottom left, y up.
    const geo::Point at = desktop->location();
    EXPECT_DOUBLE_EQ(at.x, 400);
    EXPECT_DOUBLE_EQ(at.y, QGuiApplication::primaryScreen()->geometry().height() - 300);
}

TEST_F(DesktopMotion, AClickReadWhileWaitingForAReplyIsStillHandled) {
    int downs = 0, ups = 0;
    desktop->setHandlers({[&](auto) { ++downs; }, [&](auto) { ++ups; }, {}});
    sync();
    device.send(XCB_BUTTON_PRESS, 3);
    device.send(XCB_BUTTON_RELEASE, 3);
    // Asked before the event loop runs: the wait for this reply reads both button events off the
    // socket into xcb's queue, so the socket has nothing left to announce.
    desktop->location();
    EXPECT_TRUE(waitFor([&] { return downs == 1 && ups == 1; }, 1000));
}
