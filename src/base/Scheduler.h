#pragma once
// Time for the whole app: wall-clock now, monotonic now, and work on the main thread.
// Production runs on QTimer (QtScheduler); tests run on ManualScheduler in virtual time.
#include <chrono>
#include <cstdint>
#include <functional>

namespace base {

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    // Seconds on a clock that never jumps; its origin is arbitrary.
    virtual double monotonic() const = 0;
};

class Scheduler : public Clock {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t; // 0 is never a live timer

    // Runs `task` once, `seconds` from now (never before the current work returns).
    virtual TimerId after(double seconds, Task task) = 0;
    // Runs `task` every `seconds` until cancelled.
    virtual TimerId every(double seconds, Task task) = 0;
    virtual void cancel(TimerId id) = 0;
    virtual bool pending(TimerId id) const = 0;
};

// Owns at most one scheduled piece of work and cancels it when restarted or destroyed:
// the cancellable work item services keep for hover, hold and alert timing.
class Timer {
public:
    Timer() = default;
    explicit Timer(Scheduler& scheduler) : scheduler_(&scheduler) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    void bind(Scheduler& scheduler) { cancel(); scheduler_ = &scheduler; }
    void start(double seconds, Scheduler::Task task);
    void startRepeating(double seconds, Scheduler::Task task);
    void cancel();
    bool active() const { return scheduler_ != nullptr && id_ != 0 && scheduler_->pending(id_); }

private:
    Scheduler* scheduler_ = nullptr;
    Scheduler::TimerId id_ = 0;
};

} // namespace base
