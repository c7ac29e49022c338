/*
 * Simulates timers on a clock that moves only in advance(). Live work sits in two maps that must
 * change together: queue_, ordered by due time and then sequence number, and byId_, whose stored
 * key lets cancel() find the queue entry. Wall time is an offset added to the same virtual clock.
 */
#include "base/ManualScheduler.h"

#include <algorithm>
#include <cmath>

namespace base {

ManualScheduler::ManualScheduler(WallTime start) : wallAtZero_(start) {}

WallTime ManualScheduler::now() const {
    return wallAtZero_ + std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(now_));
}

Scheduler::TimerId ManualScheduler::schedule(double seconds, Task task, double interval) {
    const double delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    const TimerId id = nextId_++;
    const Key key{now_ + delay, nextSeq_++};
    queue_.emplace(key, id);
    byId_.emplace(id, std::make_pair(key, Entry{std::move(task), interval}));
    return id;
}

Scheduler::TimerId ManualScheduler::after(double seconds, Task task) { return schedule(seconds, std::move(task), 0); }

Scheduler::TimerId ManualScheduler::every(double seconds, Task task) {
    // A repeating timer of zero interval would never let time move on.
    const double interval = std::max(seconds, 1e-3);
    return schedule(interval, std::move(task), interval);
}

void ManualScheduler::cancel(TimerId id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    queue_.erase(it->second.first);
    byId_.erase(it);
}

bool ManualScheduler::pending(TimerId id) const { return byId_.count(id) != 0; }

void ManualScheduler::advance(double seconds) {
    const double target = now_ + std::max(0.0, seconds);
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
        const auto [key, id] = *queue_.begin();
        queue_.erase(queue_.begin());
        auto it = byId_.find(id);
        now_ = std::max(now_, key.first);
        // Copied because the task may cancel its own timer, which erases the entry holding it.
        Task task = it->second.second.task;
        const double interval = it->second.second.interval;
        if (interval > 0) {
            // Counted from the due time, so a 2 s timer started at 0 fires at 2, 4 and 6 during
            // advance(7). Queued before the task runs, so the task can still cancel it.
            const Key next{key.first + interval, nextSeq_++};
            it->second.first = next;
            queue_.emplace(next, id);
        } else {
            byId_.erase(it);
        }
        task();
    }
    now_ = target;
}

void ManualScheduler::setWall(WallTime wall) {
    // With now_ at 10, the stored origin is 10 s before `wall`, so now() returns `wall` at this
    // moment.
    wallAtZero_ = wall - std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(now_));
}

} // namespace base
