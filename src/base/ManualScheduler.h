#pragma once
// Virtual time for tests: nothing runs until advance() moves the clock.
#include "base/Scheduler.h"

#include <map>
#include <utility>

namespace base {

class ManualScheduler final : public Scheduler {
public:
    // Wall-clock time at monotonic 0; defaults to 2026-01-05 09:00:00 UTC (a Monday).
    explicit ManualScheduler(WallTime start = WallTime(std::chrono::seconds(1767603600)));

    WallTime now() const override;
    double monotonic() const override { return now_; }
    TimerId after(double seconds, Task task) override;
    TimerId every(double seconds, Task task) override;
    void cancel(TimerId id) override;
    bool pending(TimerId id) const override;

    // Moves time forward, running every piece of work that falls due on the way in time order
    // (equal times in the order they were scheduled), including work scheduled by work.
    void advance(double seconds);
    // Runs what is due now without moving time.
    void runDue() { advance(0); }
    // Sets the wall clock without moving monotonic time (a clock change or a wake from sleep).
    void setWall(WallTime wall);
    std::size_t pendingCount() const { return byId_.size(); }

private:
    struct Entry {
        Task task;
        double interval = 0; // 0 for one-shot work
    };
    using Key = std::pair<double, std::uint64_t>; // due time, sequence

    double now_ = 0;
    WallTime wallAtZero_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSeq_ = 1;
    std::map<Key, TimerId> queue_;
    std::map<TimerId, std::pair<Key, Entry>> byId_;

    TimerId schedule(double seconds, Task task, double interval);
};

} // namespace base
