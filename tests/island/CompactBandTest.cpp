// The QML-facing band model, the live icon's forms and pulse, and the file drag source.
#include "island/CompactBand.h"

#include "base/ManualScheduler.h"
#include "island/FileDragSource.h"
#include "island/LiveIconModel.h"
#include "island/LivePulse.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <cmath>
#include <gtest/gtest.h>

TEST(CompactBandTest, RecomputesWhenTheHubChanges) {
    CompactBand band;
    int changed = 0;
    QObject::connect(&band, &CompactBand::layoutChanged, [&] { ++changed; });
    EXPECT_EQ(band.content(), "handleBar");
    // Properties are set by name, the way QML reaches them. A misspelt name would quietly create a
    // dynamic property and leave the band unchanged, which the checks on the content would reveal.
    band.setProperty("hasNotch", true);
    band.setProperty("cutWidth", 200.0);
    band.setProperty("earWidth", 30.0);
    band.setProperty("bandHeight", 38.0);
    band.setProperty("buddy", true);
    EXPECT_EQ(band.content(), "eyes");
    // Half the cut plus half an ear, 100 + 15, so the values set one by one above have all reached
    // the layout.
    EXPECT_DOUBLE_EQ(band.rightOffset(), 115);
    band.setProperty("liveId", QStringLiteral("music"));
    EXPECT_EQ(band.content(), "eyes"); // an id alone is no live item
    band.setProperty("hasLive", true);
    EXPECT_EQ(band.content(), "music");
    // Seven properties were set and each must have led to a recomputation; more signals than that
    // are allowed.
    EXPECT_GE(changed, 7);
}

TEST(LiveIconTest, FormsAndPulse) {
    const auto ring = LiveIconModel::icon(true, true);
    EXPECT_EQ(ring.form, LiveIconModel::Form::ring); // progress wins over pulse
    EXPECT_DOUBLE_EQ(ring.symbolSize, 8.5);
    EXPECT_DOUBLE_EQ(ring.ringSize, 19);
    EXPECT_DOUBLE_EQ(ring.ringWidth, 2.2);
    const auto pulse = LiveIconModel::icon(false, true);
    EXPECT_EQ(pulse.form, LiveIconModel::Form::pulse);
    EXPECT_DOUBLE_EQ(pulse.discSize, 22);
    EXPECT_DOUBLE_EQ(pulse.symbolSize, 12);
    EXPECT_EQ(LiveIconModel::icon(false, false).form, LiveIconModel::Form::plain);

    // The three samples fit 0.125 * (1 + sin 4t): the middle at 0, the peak of 0.25 at a quarter
    // period and zero at three quarters.
    EXPECT_NEAR(LiveIconModel::pulseOpacity(0), 0.125, 1e-12);
    EXPECT_NEAR(LiveIconModel::pulseOpacity(M_PI / 8), 0.25, 1e-12);
    EXPECT_NEAR(LiveIconModel::pulseOpacity(3 * M_PI / 8), 0, 1e-12);
}

TEST(LiveIconTest, PulseRedrawsAtMostTwentyTimesASecondWhileShown) {
    // The pulse holds a pointer to the clock and the clock uses the scheduler, so they are
    // declared in this order and destroyed in reverse.
    base::ManualScheduler ticks;
    FrameClock clock(LiveIconModel::pulseInterval, ticks);
    QQuickWindow window;
    LivePulse pulse(window.contentItem());
    pulse.setClock(&clock);
    EXPECT_TRUE(clock.running());
    const long long before = clock.frames();
    ticks.advance(1);
    // One simulated second may give 19 or 20 frames, depending on whether the tick at its very end
    // still falls inside it.
    EXPECT_GE(clock.frames() - before, 19);
    EXPECT_LE(clock.frames() - before, 20);
    EXPECT_NEAR(pulse.opacityNow(), LiveIconModel::pulseOpacity(clock.time()), 1e-12);
    pulse.setVisible(false);
    // Hiding the pulse has to stop the clock, otherwise a band that is not shown would keep waking
    // the process.
    EXPECT_FALSE(clock.running());
}

namespace {

// The buttons argument is the state after the event, so a release passes none. The event is sent
// and not posted, so it has been handled by the time this returns.
void mouse(QQuickWindow& window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

TEST(FileDragSourceTest, DragFromTheMiddleStartsADragOfTheFile) {
    QList<QUrl> started;
    // Replaces the real platform drag with a recorder. The starter is static and captures a local
    // list by reference, so it must be reset before the test ends.
    FileDragSource::setStarter([&](FileDragSource&, const QUrl& url) { started.push_back(url); });
    QQuickWindow window;
    window.resize(400, 100);
    FileDragSource source(window.contentItem());
    source.setSize(QSizeF(400, 100));
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/does-not-exist/report.pdf"));
    source.setUrl(file);

    // A click without moving drags nothing.
    mouse(window, QEvent::MouseButtonPress, {200, 50}, Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, {200, 50}, Qt::NoButton);
    EXPECT_TRUE(started.isEmpty());

    mouse(window, QEvent::MouseButtonPress, {200, 50}, Qt::LeftButton);
    // The first move goes 30 points from the press and the second 60, so both are well away from
    // it, yet together they may start one drag.
    mouse(window, QEvent::MouseMove, {230, 52}, Qt::LeftButton);
    mouse(window, QEvent::MouseMove, {260, 54}, Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, {260, 54}, Qt::NoButton);
    ASSERT_EQ(started.size(), 1); // one drag per press, even a file that is gone
    EXPECT_EQ(started.front(), file);

    // Without a file the row takes no press at all.
    source.setUrl(QUrl());
    mouse(window, QEvent::MouseButtonPress, {200, 50}, Qt::LeftButton);
    mouse(window, QEvent::MouseMove, {260, 54}, Qt::LeftButton);
    mouse(window, QEvent::MouseButtonRelease, {260, 54}, Qt::NoButton);
    EXPECT_EQ(started.size(), 1);
    // Puts the shared starter back to empty; left in place, it would write to a list that no
    // longer exists.
    FileDragSource::setStarter({});
}
