// The island window's event hooks with synthetic events: which way a scroll's fingers moved
// for wheels and touchpads with and without natural scrolling, that an unused scroll goes on to
// the views, pinches, and that every press is reported before a view can take it.
#include "island/IslandHostingView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Feeds hand-made events straight into the view's eventFilter, so no X server input is involved
// and the return value shows whether the event was taken. The window is declared before the view
// because the view is built with its address; it is therefore also destroyed after it.
struct Rig {
    QWindow window;
    IslandHostingView view{&window};
    QPointingDevice touchpad{QStringLiteral("touchpad"),
                             12,
                             QInputDevice::DeviceType::TouchPad,
                             QPointingDevice::PointerType::Finger,
                             QInputDevice::Capability::Scroll,
                             2,
                             0};
    // The ids 7 and 12 differ so that a test can tell which device the view asked about.
    QPointingDevice mouse{QStringLiteral("mouse"),
                          7,
                          QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic,
                          QInputDevice::Capability::Scroll,
                          1,
                          3};
    std::vector<IslandHostingView::Scroll> scrolls;
    // The scroll handler's answer. It is read at the time of each event, so a test can change it
    // between two scrolls.
    bool use = true;
    Rig() {
        view.onScroll = [this](const IslandHostingView::Scroll& s) {
            scrolls.push_back(s);
            return use;
        };
    }
    // By Qt's rule for event filters, true stops the event here and false lets it go on to the
    // window.
    bool send(QEvent& e) { return view.eventFilter(&window, &e); }
    bool wheel(const QPointingDevice& device, QPoint pixels, QPoint angle) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, &device);
        return send(e);
    }
};

TEST(HostingView, ScrollsReportHowTheFingersMoved) {
    struct Case {
        const char* name;
        bool touchpad;
        bool natural; // the device's setting
        QPoint pixels, angle;
        // Both values describe the fingers, not the content: dx is positive to the right and
        // fingerDown is positive downwards.
        double dx, fingerDown;
    };
    // A wheel has no pixel delta, so its angle counts: one notch of 120 gives 20 points, with the
    // sign turned. The touchpad rows carry both deltas and expect the pixel one: 10, where an
    // angle of 80 at the wheel's rate would give about 13.3. Natural scrolling reverses the delta
    // Qt reports, so +10 natural and -10 classic both mean fingers moving down by 10.
    const std::vector<Case> cases{
        {"a wheel notch down", false, false, {}, {0, -120}, 0, 20},
        {"a wheel notch up", false, false, {}, {0, 120}, 0, -20},
        {"a wheel notch right", false, false, {}, {-120, 0}, 20, 0},
        {"fingers down, classic scrolling", true, false, {0, -10}, {0, -80}, 0, 10},
        {"fingers down, natural scrolling", true, true, {0, 10}, {0, 80}, 0, 10},
        {"fingers right, natural scrolling", true, true, {12, 0}, {96, 0}, 12, 0},
        {"fingers right, classic scrolling", true, false, {-12, 0}, {-96, 0}, 12, 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        std::vector<long long> asked;
        rig.view.naturalScrolling = [&](long long id) {
            asked.push_back(id);
            // Only the touchpad can be natural here, so a lookup under the wrong id would turn the
            // sign of the natural rows.
            return c.natural && id == 12;
        };
        EXPECT_TRUE(rig.wheel(c.touchpad ? rig.touchpad : rig.mouse, c.pixels, c.angle)) << c.name;
        ASSERT_EQ(rig.scrolls.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(rig.scrolls[0].dx, c.dx) << c.name;
        EXPECT_DOUBLE_EQ(rig.scrolls[0].fingerDown, c.fingerDown) << c.name;
        // One entry also shows that the setting is looked up once per scroll.
        EXPECT_EQ(asked, std::vector<long long>{c.touchpad ? 12 : 7}) << c.name << ": the event's own device";
    }
}

TEST(HostingView, AScrollTheIslandDoesNotUseGoesOnToTheViews) {
    Rig rig;
    rig.use = false;
    // The handler still runs and records the scroll; its false becomes the filter's result.
    EXPECT_FALSE(rig.wheel(rig.mouse, {}, {0, -120}));
    rig.use = true;
    EXPECT_TRUE(rig.wheel(rig.mouse, {}, {0, -120}));
}

TEST(HostingView, EveryPressIsReportedAndOnlyTheRightOneCanBeTaken) {
    Rig rig;
    int presses = 0, secondaries = 0;
    // onPress returns nothing and so cannot take a press, while onSecondary's true is what keeps
    // the right press from the views.
    rig.view.onPress = [&] { ++presses; };
    rig.view.onSecondary = [&] {
        ++secondaries;
        return true;
    };
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    EXPECT_FALSE(rig.send(left)) << "the views still get a left press";
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(rig.send(right));
    // The right press counts in both: it is reported as a press first and then offered as a
    // secondary click.
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(secondaries, 1);
}

TEST(HostingView, PinchesAndTheirEnd) {
    Rig rig;
    std::vector<std::pair<double, bool>> seen;
    rig.view.onMagnify = [&](double m, bool ended) { seen.emplace_back(m, ended); };
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, &rig.touchpad, 2, QPointF(5, 5), QPointF(5, 5),
                             QPointF(5, 5), 0.07, QPointF());
    QNativeGestureEvent end(Qt::EndNativeGesture, &rig.touchpad, 2, QPointF(5, 5), QPointF(5, 5),
                            QPointF(5, 5), 0, QPointF());
    QNativeGestureEvent rotate(Qt::RotateNativeGesture, &rig.touchpad, 2, QPointF(5, 5), QPointF(5, 5),
                               QPointF(5, 5), 10, QPointF());
    EXPECT_TRUE(rig.send(zoom));
    EXPECT_FALSE(rig.send(rotate));
    EXPECT_TRUE(rig.send(end));
    // Three events leave two entries, because the rotation is neither reported nor taken. The end
    // arrives as magnification 0 with the flag set.
    EXPECT_EQ(seen, (std::vector<std::pair<double, bool>>{{0.07, false}, {0, true}}));
}

} // namespace
