#pragma once
// A frame clock for drawing that changes with time: tells the frame's time and paces frames at
// a minimum interval while someone holds it. A steady clock ticks at that interval; an
// on-demand clock draws a frame when a holder starts and then only when it is woken (the
// pointer moved, or a holder asked for a frame at a time when its drawing changes), so a
// still picture costs nothing. The eyes' clock also samples the pointer and the idle time once
// per frame, so both eyes see the same values and the desktop is asked once.
// It never drives state: views read it to draw.
#include "platform/IdleTime.h"

#include <QObject>
#include <QPointF>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace base {
class Scheduler;
}
namespace platform {
class PointerMonitor;
}

class FrameClock : public QObject {
    Q_OBJECT
public:
    using PointerSource = std::function<std::optional<QPointF>()>;
    enum class Pace { steady, onDemand };

    // `ticks` times and paces the frames; its wall clock gives the frame time.
    FrameClock(double interval, base::Scheduler& ticks, QObject* parent = nullptr, Pace pace = Pace::steady);
    ~FrameClock() override;

    double interval() const { return interval_; }
    Pace pace() const { return pace_; }
    // Seconds since the reference date (2001-01-01 UTC) at the last frame.
    double time() const { return time_; }
    std::chrono::system_clock::time_point wallTime() const { return wall_; }
    // Pointer in screen points (origin at the bottom left of the primary screen, y up), when known.
    std::optional<QPointF> pointer() const { return pointer_; }
    std::optional<double> idleSeconds() const { return idle_; }
    // Whether the last frame found the pointer moving (reported, or moved since the frame before).
    bool pointerMoving() const { return pointerMoving_; }
    long long frames() const { return frames_; }

    void setPointerSource(PointerSource source) { pointerSource_ = std::move(source); }
    void setIdleTime(platform::IdleTime* idle) { idleTime_ = idle; }
    // The desktop's pointer motion wakes an on-demand clock while it is held; motion is asked
    // of the desktop only then. Null stops it. Once woken, the frames follow the pointer at the
    // clock's pace until one finds it still, and then wait for the next report. A frame that
    // finds the pointer moved takes the idle time as zero without asking: that was input.
    void setPointerMonitor(platform::PointerMonitor* monitor);
    platform::PointerMonitor* pointerMonitor() const { return monitor_; }

    // Frames run while at least one holder is registered.
    void retain();
    void release();
    bool running() const { return holders_ > 0; }

    // On demand: a frame as soon as the pacing allows. A steady clock ticks anyway.
    void wake();
    // On demand: a frame at `seconds` on the frame time's scale (not before the pacing allows).
    // The earliest time asked for wins; each frame forgets what was asked before it, so holders
    // ask again while they still change.
    void wakeAt(double seconds);
    // Whether an on-demand clock has a frame coming (a steady one has while held).
    bool awake() const { return timer_ != 0 || repeat_ != 0; }

    // Samples and announces one frame now (also used when a holder starts, so it draws at once).
    void tick();

    // The shared clocks of the running app: the eyes' on-demand 24 fps clock with pointer and
    // idle time, and the pulsing live icon's steady 20 fps clock.
    static FrameClock& eyes();
    static FrameClock& pulse();
    // Seconds since the reference date for a wall-clock time.
    static double referenceSeconds(std::chrono::system_clock::time_point t);

signals:
    void frame();

private:
    void scheduleAt(double monotonic);
    void followMotion(bool on);

    double interval_;
    base::Scheduler& ticks_;
    Pace pace_;
    std::uint64_t timer_ = 0;
    double due_ = 0;       // monotonic time the pending on-demand frame is for
    double lastFrame_ = 0; // monotonic time of the last frame
    bool framed_ = false;
    int holders_ = 0;
    double time_ = 0;
    std::chrono::system_clock::time_point wall_{};
    long long frames_ = 0;
    std::optional<QPointF> pointer_;
    std::optional<double> idle_;
    PointerSource pointerSource_;
    platform::IdleTime* idleTime_ = nullptr;
    platform::PointerMonitor* monitor_ = nullptr;
    bool moved_ = false; // motion reported since the last frame
    bool pointerMoving_ = false;
    bool following_ = false;   // frames follow a moving pointer without motion reports
    std::uint64_t repeat_ = 0; // their steady timer
};

// RAII hold on a frame clock.
class FrameHold {
public:
    FrameHold() = default;
    FrameHold(const FrameHold&) = delete;
    FrameHold& operator=(const FrameHold&) = delete;
    ~FrameHold() { reset(); }
    void hold(FrameClock& clock) {
        if (clock_ == &clock) return;
        reset();
        clock_ = &clock;
        clock.retain();
    }
    void reset() {
        if (clock_) clock_->release();
        clock_ = nullptr;
    }
    bool held() const { return clock_ != nullptr; }

private:
    FrameClock* clock_ = nullptr;
};
