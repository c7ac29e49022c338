#pragma once
// The island's controller and window for real on the test's X server, on a hub of fakes, and the
// small helpers the window tests drive it with (waiting for a state, XTest motion, xdotool).
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandGeometry.h"
#include "island/IslandPanel.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/QtScreens.h"
#include "platform/x11/XcbDesktop.h"
#include "shell/style/LookQml.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace testing_support {

// Lets the X server, the other client and our event loop catch up.
inline void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

inline void xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
}

// Pointer motion as a device makes it (XTest), which hover and a held press follow: xdotool's
// moves are warps, which raise no raw motion events.
inline void moveTo(int x, int y) {
    static xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(x), std::int16_t(y), 0);
    xcb_flush(c);
    settle(30);
}

// The controller with its real window, screens and desktop connection, exposed before a test
// starts; skipped without an X server.
class RealIslandFixture : public ::testing::Test {
protected:
    base::QtScheduler& clock = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    platform::XcbDesktop desktop;
    platform::QtScreens screens;
    Engine engine{fakes.neighbours, clock};
    QQmlEngine qml;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<IslandController> island;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        registerLookQml();
        hub = std::make_unique<Hub>(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                                              [this](const std::string& placement) {
                                                  GeometryInputs in;
                                                  in.screens = screens.screens();
                                                  in.mainIndex = screens.mainIndex();
                                                  in.windows = &desktop;
                                                  in.fit = IslandFit::read(defaults);
                                                  return IslandGeometry::current(placement, in);
                                              }});
        island = std::make_unique<IslandController>(
            IslandController::Deps{*hub, clock, desktop, desktop, screens, qml});
        ASSERT_TRUE(waitFor([&] { return island->panel().isExposed(); }));
    }
    void TearDown() override {
        island.reset();
        hub.reset();
    }
    // Whether the base's SetUp ended the test (skipped or failed).
    bool stopped() const { return IsSkipped() || HasFatalFailure(); }
};

} // namespace testing_support
