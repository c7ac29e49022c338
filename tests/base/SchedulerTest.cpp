/*
 * Tests timed work twice: on a scheduler whose time moves when advance is called, and on one
 * driven by the Qt event loop. The first kind can check exact moments and order; the second waits
 * in real time, so its loops pump events until the work ran or a bound passed. Timer sits on top
 * of a scheduler and holds at most one piece of work, which ends with it.
 */
#include "base/ManualScheduler.h"
#include "base/QtScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <string>

using base::ManualScheduler;

TEST(ManualScheduler, RunsDueWorkInTimeThenInsertionOrder) {
    ManualScheduler s;
    std::string log;
    s.after(2, [&] { log += "c"; });
    s.after(1, [&] { log += "a"; });
    s.after(1, [&] { log += "b"; });
    s.advance(0.999);
    EXPECT_EQ(log, "");
    s.advance(0.001);
    EXPECT_EQ(log, "ab");
    s.advance(5);
    EXPECT_EQ(log, "abc");
    // The clock ends at the time asked for, 0.999 + 0.001 + 5, not at the last work's due time of
    // 2.
    EXPECT_DOUBLE_EQ(s.monotonic(), 6.0);
}

TEST(ManualScheduler, WorkScheduledByWorkRunsWithinTheSameAdvance) {
    ManualScheduler s;
    std::vector<double> at;
    // While work runs, monotonic() gives its due time, 1.0, and not the target 2. New delays count
    // from there: the 0 s work runs at 1.0, ahead of the 0.5 s work at 1.5 that was added before
    // it.
    s.after(1, [&] {
        at.push_back(s.monotonic());
        s.after(0.5, [&] { at.push_back(s.monotonic()); });
        s.after(0, [&] { at.push_back(s.monotonic()); });
    });
    s.advance(2);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_DOUBLE_EQ(at[0], 1.0);
    EXPECT_DOUBLE_EQ(at[1], 1.0);
    EXPECT_DOUBLE_EQ(at[2], 1.5);
}

TEST(ManualScheduler, RepeatingAndCancel) {
    ManualScheduler s;
    int ticks = 0;
    const auto id = s.every(1, [&] { ++ticks; });
    // Ticks fall at 1, 2 and 3; the fourth would be due at 4.
    s.advance(3.5);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(s.pending(id));
    s.cancel(id);
    s.advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(s.pending(id));
}

TEST(ManualScheduler, WorkMayCancelLaterWork) {
    ManualScheduler s;
    bool ran = false;
    base::Scheduler::TimerId later = 0;
    // Both are due at 1 and this one was added first, so it runs first. It captures later by
    // reference because the id is known only after the next call.
    s.after(1, [&] { s.cancel(later); });
    later = s.after(1, [&] { ran = true; });
    s.advance(2);
    EXPECT_FALSE(ran);
}

TEST(ManualScheduler, WallClockFollowsVirtualTime) {
    ManualScheduler s;
    const auto start = s.now();
    s.advance(90);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(s.now() - start).count(), 90);
    // Setting the wall clock back must not touch monotonic(), or delays measured by it would
    // shift.
    s.setWall(start);
    EXPECT_EQ(s.now(), start);
    EXPECT_DOUBLE_EQ(s.monotonic(), 90.0);
}

TEST(Timer, RestartReplacesAndDestructionCancels) {
    ManualScheduler s;
    int fired = 0;
    {
        base::Timer t(s);
        // The amounts 1, 10 and 100 show which task ran. The first would be due at 1 but is
        // replaced; at 1.5 nothing has fired, and at 2.5 the second has.
        t.start(1, [&] { fired += 1; });
        t.start(2, [&] { fired += 10; });
        EXPECT_TRUE(t.active());
        s.advance(1.5);
        EXPECT_EQ(fired, 0);
        s.advance(1);
        EXPECT_EQ(fired, 10);
        EXPECT_FALSE(t.active());
        // Due at 3.5, but the timer goes out of scope at 2.5 and takes the task with it.
        t.start(1, [&] { fired += 100; });
    }
    s.advance(5);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(Timer, TaskMayRestartItsOwnTimer) {
    ManualScheduler s;
    base::Timer t(s);
    int runs = 0;
    // Runs at 1, 2 and 3. The timer must already be free when its task runs, or the start made
    // from inside would be lost.
    std::function<void()> again = [&] {
        if (++runs < 3) t.start(1, again);
    };
    t.start(1, again);
    s.advance(10);
    EXPECT_EQ(runs, 3);
}

TEST(QtScheduler, RunsOneShotAndRepeatingOnTheEventLoop) {
    base::QtScheduler s;
    int once = 0;
    int repeats = 0;
    s.after(0.01, [&] { ++once; });
    // Adds 100 so that a cancelled task that ran anyway would show in the final count of 1.
    const auto cancelled = s.after(0.01, [&] { once += 100; });
    s.cancel(cancelled);
    const auto id = s.every(0.005, [&] { ++repeats; });
    QElapsedTimer wait;
    wait.start();
    while ((once == 0 || repeats < 3) && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    s.cancel(id);
    EXPECT_EQ(once, 1);
    EXPECT_GE(repeats, 3);
    EXPECT_FALSE(s.pending(id));
    EXPECT_GT(s.monotonic(), 0.0);
}

// Qt's coarse timers may fire up to 5% early, which for 3.5 s would be 175 ms, enough to fail the
// check.
TEST(QtScheduler, LongDelaysNeverEndEarly) {
    // Real time, bounded: the user sees these (a 3.5 s alert), so none may end before its time.
    base::QtScheduler s;
    const double delays[] = {2.0, 3.5};
    qint64 firedAt[] = {-1, -1};
    QElapsedTimer clock;
    // Started before the work is scheduled, so the measured time can include a little extra but
    // cannot fall short of the real delay.
    clock.start();
    for (int i = 0; i < 2; ++i)
        s.after(delays[i], [&, i] { firedAt[i] = clock.nsecsElapsed(); });
    while ((firedAt[0] < 0 || firedAt[1] < 0) && clock.elapsed() < 8000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (int i = 0; i < 2; ++i) {
        ASSERT_GE(firedAt[i], 0) << delays[i];
        EXPECT_GE(static_cast<double>(firedAt[i]) / 1e9, delays[i]) << delays[i];
    }
}
