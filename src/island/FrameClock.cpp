#include "island/FrameClock.h"

#include "base/QtScheduler.h"
#include "platform/PointerMonitor.h"
#include "platform/x11/ScreenSaverIdleTime.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Unix time of 2001-01-01 00:00:00 UTC.
constexpr double referenceOffset = 978307200.0;

// Qt's global pixels (top-left origin) to the app's screen points (bottom-left of the primary
// screen, y up).
std::optional<QPointF> cursorInScreenPoints() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return std::nullopt;
    const QPoint p = QCursor::pos(primary);
    const QRect g = primary->geometry();
    return QPointF(p.x() - g.x(), g.y() + g.height() - p.y());
}

base::Scheduler& animationTicks() {
    // Frames are paced apart from the logic's scheduler, so animation never drives state.
    static auto* ticks = new base::QtScheduler();
    return *ticks;
}

} // namespace

FrameClock::FrameClock(double interval, base::Scheduler& ticks, QObject* parent, Pace pace)
    : QObject(parent), interval_(interval), ticks_(ticks), pace_(pace) {
    wall_ = ticks_.now();
    time_ = referenceSeconds(wall_);
}

FrameClock::~FrameClock() {
    if (timer_) ticks_.cancel(timer_);
    if (repeat_) ticks_.cancel(repeat_);
    if (holders_ > 0) followMotion(false);
}

double FrameClock::referenceSeconds(std::chrono::system_clock::time_point t) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
    return static_cast<double>(us) / 1e6 - referenceOffset;
}

void FrameClock::setPointerMonitor(platform::PointerMonitor* monitor) {
    if (monitor == monitor_) return;
    if (holders_ > 0) followMotion(false);
    monitor_ = monitor;
    if (holders_ > 0) followMotion(true);
}

void FrameClock::followMotion(bool on) {
    following_ = false;
    if (repeat_) ticks_.cancel(repeat_);
    repeat_ = 0;
    if (!monitor_ || pace_ != Pace::onDemand) return;
    auto moved = [this] {
        moved_ = true;
        following_ = true;
        // A moving pointer is drawn at the clock's steady pace; that frame also serves whatever
        // was asked for within it.
        if (timer_) ticks_.cancel(timer_);
        timer_ = 0;
        if (!repeat_) repeat_ = ticks_.every(interval_, [this] { tick(); });
    };
    monitor_->watchMotion(on ? std::function<void()>(moved) : std::function<void()>());
}

void FrameClock::retain() {
    if (holders_++ > 0) {
        // A later holder draws from the last frame; a fresh one follows soon.
        wake();
        return;
    }
    if (pace_ == Pace::steady) timer_ = ticks_.every(interval_, [this] { tick(); });
    followMotion(true);
    tick();
}

void FrameClock::release() {
    if (holders_ == 0 || --holders_ > 0) return;
    if (timer_) ticks_.cancel(timer_);
    timer_ = 0;
    followMotion(false);
}

void FrameClock::wake() {
    if (pace_ != Pace::onDemand || holders_ == 0) return;
    const double now = ticks_.monotonic();
    scheduleAt(framed_ ? std::max(now, lastFrame_ + interval_) : now);
}

void FrameClock::wakeAt(double seconds) {
    if (pace_ != Pace::onDemand || holders_ == 0 || !std::isfinite(seconds)) return;
    const double now = ticks_.monotonic();
    const double delay = std::max(0.0, seconds - referenceSeconds(ticks_.now()));
    scheduleAt(std::max(now + delay, framed_ ? lastFrame_ + interval_ : now));
}

void FrameClock::scheduleAt(double at) {
    if (repeat_ || (timer_ && due_ <= at)) return;
    if (timer_) ticks_.cancel(timer_);
    due_ = at;
    timer_ = ticks_.after(std::max(0.0, at - ticks_.monotonic()), [this] {
        timer_ = 0;
        // Long waits run on coarse timers, which may fire a little early.
        if (ticks_.monotonic() < due_ - 0.001)
            scheduleAt(due_);
        else
            tick();
    });
}

void FrameClock::tick() {
    if (pace_ == Pace::onDemand && timer_) {
        ticks_.cancel(timer_);
        timer_ = 0;
    }
    wall_ = ticks_.now();
    time_ = referenceSeconds(wall_);
    lastFrame_ = ticks_.monotonic();
    framed_ = true;
    const std::optional<QPointF> before = pointer_;
    if (pointerSource_) pointer_ = pointerSource_();
    // Reported motion, or a pointer that moved since the last frame, is the user's input.
    const bool moved = moved_ || (following_ && pointer_ != before);
    moved_ = false;
    pointerMoving_ = moved;
    if (idleTime_) idle_ = moved ? std::optional<double>(0.0) : idleTime_->secondsSinceInput();
    // While the pointer moves, the frames follow it on their own, with no motion reports to
    // read; once a frame finds it where the last one did, the desktop reports the next move
    // (before the frame is announced, so that what its holders ask for is scheduled).
    if (following_ && !moved && holders_ > 0) followMotion(true);
    ++frames_;
    emit frame();
}

FrameClock& FrameClock::eyes() {
    static FrameClock* clock = [] {
        auto* c = new FrameClock(1.0 / 24, animationTicks(), nullptr, Pace::onDemand);
        static platform::ScreenSaverIdleTime idle;
        c->setIdleTime(&idle);
        // The desktop's own connection answers faster than Qt's cursor.
        c->setPointerSource([c]() -> std::optional<QPointF> {
            if (platform::PointerMonitor* m = c->pointerMonitor()) {
                const geo::Point p = m->location();
                return QPointF(p.x, p.y);
            }
            return cursorInScreenPoints();
        });
        return c;
    }();
    return *clock;
}

FrameClock& FrameClock::pulse() {
    static auto* clock = new FrameClock(0.05, animationTicks());
    return *clock;
}
