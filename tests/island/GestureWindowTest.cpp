// The island's gestures on a real X server, through the window's own wiring: a press held on
// the island brings up the recipe strip and letting go over a tile runs that recipe, wheel
// notches open the panel or step the live item, a right click shows the strip, and the
// settings button's tooltip is a window of its own.
#include "FakeNeighbours.h"
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandPanel.h"
#include "island/IslandWindow.h"
#include "island/RealIslandFixture.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QProcess>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

using testing_support::moveTo;
using testing_support::settle;
using testing_support::waitFor;
using testing_support::xdotool;

QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = byName(child, name)) return found;
    return nullptr;
}

class Gestures : public ::testing::Test {
protected:
    base::QtScheduler& clock = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    testing_support::FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    std::unique_ptr<IslandDesktop> desktop;
    Engine engine{fakes.neighbours, clock};
    std::unique_ptr<Hub> hub;
    std::unique_ptr<IslandWindow> island;
    int cx = 0;

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        desktop = std::make_unique<IslandDesktop>();
        hub = std::make_unique<Hub>(Hub::Deps{
            clock, defaults, engine, fakes.neighbours, sounds, haptics,
            [this](const std::string& placement) { return desktop->geometry(placement, defaults); }});
        // Four recipes, and no hover opening to race the gestures.
        hub->update([](TuloConfig& c) {
            c.hoverOpens = false;
            c.recipes.clear();
            for (int i = 0; i < 4; ++i)
                c.recipes.push_back(Recipe{"id", "r" + std::to_string(i), "bolt", {}});
        });
        island = std::make_unique<IslandWindow>(*hub, clock, *desktop);
        ASSERT_TRUE(waitFor([&] { return island->controller().panel().isExposed(); }));
        cx = QGuiApplication::primaryScreen()->geometry().width() / 2;
        xdotool({"mousemove", "5", "700"});
        settle(100);
    }
    void TearDown() override {
        island.reset();
        hub.reset();
        desktop.reset();
    }
    // Xvfb has no touchpad gestures: the pinch Qt would make of XInput 2.4's is posted.
    void pinch(Qt::NativeGestureType type, double value) {
        static const QPointingDevice touchpad(
            QStringLiteral("touchpad"), 99, QInputDevice::DeviceType::TouchPad,
            QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
        const QPointF at(island->controller().panel().width() / 2.0, 8);
        auto* e = new QNativeGestureEvent(type, &touchpad, 2, at, at,
                                          island->controller().panel().mapToGlobal(at), value, QPointF());
        QCoreApplication::postEvent(&island->controller().panel(), e);
        settle(30);
    }
    void wheel(const char* button, int notches) {
        xdotool({"mousemove", QString::number(cx), "8"});
        settle(100);
        // One call: the notches must come closer together than the quiet gap that ends a scroll.
        xdotool({"click", "--repeat", QString::number(notches), "--delay", "40", button});
        settle(60);
    }
};

} // namespace

TEST_F(Gestures, HoldingShowsTheStripAndLettingGoOverATileRunsIt) {
    moveTo(cx, 8);
    xdotool({"mousedown", "1"});
    settle(500);
    ASSERT_TRUE(waitFor([&] { return hub->phase() == Phase::recipes; }));
    EXPECT_TRUE(hub->recipesByHold());
    // The strip is 640 wide under the 150-point cut-out: four tiles of 150 from cx - 300. The
    // press slides on while the window has grown under it.
    for (int x = cx; x <= cx + 75; x += 15)
        moveTo(x, 20 + (x - cx));
    ASSERT_TRUE(waitFor([&] { return hub->recipeHover() == 2; }));
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitFor([&] { return !fakes.recipes.ran.empty(); }));
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"r2"});
    EXPECT_EQ(hub->phase(), Phase::compact);
}

TEST_F(Gestures, AQuickClickOpensThePanel) {
    moveTo(cx, 8);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
    EXPECT_FALSE(hub->recipesByHold());
}

TEST_F(Gestures, ThreeWheelNotchesDownOpenThePanel) {
    wheel("5", 2);
    settle(500);
    EXPECT_EQ(hub->phase(), Phase::compact) << "40 points are not enough";
    // The quiet gap ended that gesture: two more notches start from nothing.
    wheel("5", 2);
    settle(500);
    EXPECT_EQ(hub->phase(), Phase::compact);
    wheel("4", 3);
    settle(500);
    EXPECT_EQ(hub->phase(), Phase::compact) << "the wheel's top moving up is no downward swipe";
    wheel("5", 3);
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
}

TEST_F(Gestures, ASidewaysWheelStepsTheLiveItem) {
    fakes.focus.item = testing_support::liveItem("focus", 50);
    fakes.watch.item = testing_support::liveItem("watch", 40);
    ASSERT_EQ(hub->lives().size(), 2u);
    EXPECT_EQ(hub->liveIndex(), 0);
    wheel("7", 2);
    EXPECT_TRUE(waitFor([&] { return hub->liveIndex() == 1; }));
    EXPECT_EQ(hub->phase(), Phase::compact);
}

TEST_F(Gestures, ARightClickShowsTheStrip) {
    moveTo(cx, 8);
    xdotool({"click", "3"});
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::recipes; }));
    EXPECT_FALSE(hub->recipesByHold());
}

TEST_F(Gestures, TheSettingsTooltipIsAWindowOfItsOwn) {
    hub->open(true);
    QQuickItem* button = nullptr;
    ASSERT_TRUE(waitFor([&] {
        button = byName(island->controller().panel().contentItem(), QStringLiteral("settingsButton"));
        return button != nullptr && button->width() > 0;
    }));
    settle(600); // the window grows and the panel settles
    const QPointF centre = button->mapToGlobal(QPointF(button->width() / 2, button->height() / 2));
    moveTo(int(centre.x()) - 3, int(centre.y()));
    moveTo(int(centre.x()), int(centre.y()));
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Tulo Studio"))) << QToolTip::text().toStdString();
    moveTo(20, 900);
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));

    // The panel closing under the pointer sends no leave: the tip goes with its button.
    moveTo(int(centre.x()) - 3, int(centre.y()));
    moveTo(int(centre.x()), int(centre.y()));
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }, 5000));
    hub->collapse();
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
}

TEST_F(Gestures, PinchingOutOpensDesksAndInCloses) {
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, 0.07);
    pinch(Qt::ZoomNativeGesture, 0.06);
    ASSERT_TRUE(waitFor([&] { return hub->phase() == Phase::open; }));
    EXPECT_EQ(hub->tab(), Tab::spaces);
    pinch(Qt::EndNativeGesture, 0);
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, -0.13);
    EXPECT_TRUE(waitFor([&] { return hub->phase() == Phase::compact; }));
    pinch(Qt::EndNativeGesture, 0);

    // Without an end event, the quiet gap ends the pinch: its sum does not carry over.
    pinch(Qt::ZoomNativeGesture, 0.07);
    settle(500);
    pinch(Qt::ZoomNativeGesture, 0.07);
    settle(100);
    EXPECT_EQ(hub->phase(), Phase::compact);
}
