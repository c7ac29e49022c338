#include "island/FrameClock.h"

#include "base/QtScheduler.h"
#include "platform/x11/ScreenSaverIdleTime.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <chrono>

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

FrameClock::FrameClock(double interval, base::Scheduler& ticks, QObject* parent)
    : QObject(parent), interval_(interval), ticks_(ticks) {
    wall_ = ticks_.now();
    time_ = referenceSeconds(wall_);
}

FrameClock::~FrameClock() {
    if (timer_) ticks_.cancel(timer_);
}

double FrameClock::referenceSeconds(std::chrono::system_clock::time_point t) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
    return static_cast<double>(us) / 1e6 - referenceOffset;
}

void FrameClock::retain() {
    if (holders_++ > 0) return;
    timer_ = ticks_.every(interval_, [this] { tick(); });
    tick();
}

void FrameClock::release() {
    if (holders_ == 0 || --holders_ > 0) return;
    ticks_.cancel(timer_);
    timer_ = 0;
}

void FrameClock::tick() {
    wall_ = ticks_.now();
    time_ = referenceSeconds(wall_);
    if (pointerSource_) pointer_ = pointerSource_();
    if (idleTime_) idle_ = idleTime_->secondsSinceInput();
    ++frames_;
    emit frame();
}

FrameClock& FrameClock::eyes() {
    static FrameClock* clock = [] {
        auto* c = new FrameClock(1.0 / 24, animationTicks());
        static platform::ScreenSaverIdleTime idle;
        c->setIdleTime(&idle);
        c->setPointerSource(cursorInScreenPoints);
        return c;
    }();
    return *clock;
}

FrameClock& FrameClock::pulse() {
    static auto* clock = new FrameClock(0.05, animationTicks());
    return *clock;
}
