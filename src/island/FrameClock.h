#pragma once
// A frame clock for continuous drawing: ticks at a fixed minimum interval only while someone
// holds it, and tells the frame's time. The eyes' clock also samples the pointer and the idle
// time once per frame, so both eyes see the same values and the desktop is asked once.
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

class FrameClock : public QObject {
    Q_OBJECT
public:
    using PointerSource = std::function<std::optional<QPointF>()>;

    // `ticks` times and paces the frames; its wall clock gives the frame time.
    FrameClock(double interval, base::Scheduler& ticks, QObject* parent = nullptr);
    ~FrameClock() override;

    double interval() const { return interval_; }
    // Seconds since the reference date (2001-01-01 UTC) at the last frame.
    double time() const { return time_; }
    std::chrono::system_clock::time_point wallTime() const { return wall_; }
    // Pointer in screen points (origin at the bottom left of the primary screen, y up), when known.
    std::optional<QPointF> pointer() const { return pointer_; }
    std::optional<double> idleSeconds() const { return idle_; }
    long long frames() const { return frames_; }

    void setPointerSource(PointerSource source) { pointerSource_ = std::move(source); }
    void setIdleTime(platform::IdleTime* idle) { idleTime_ = idle; }

    // Ticking runs while at least one holder is registered.
    void retain();
    void release();
    bool running() const { return holders_ > 0; }

    // Samples and announces one frame now (also used when a holder starts, so it draws at once).
    void tick();

    // The shared clocks of the running app: the eyes' 24 fps clock with pointer and idle time,
    // and the pulsing live icon's 20 fps clock.
    static FrameClock& eyes();
    static FrameClock& pulse();
    // Seconds since the reference date for a wall-clock time.
    static double referenceSeconds(std::chrono::system_clock::time_point t);

signals:
    void frame();

private:
    double interval_;
    base::Scheduler& ticks_;
    std::uint64_t timer_ = 0;
    int holders_ = 0;
    double time_ = 0;
    std::chrono::system_clock::time_point wall_{};
    long long frames_ = 0;
    std::optional<QPointF> pointer_;
    std::optional<double> idle_;
    PointerSource pointerSource_;
    platform::IdleTime* idleTime_ = nullptr;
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
