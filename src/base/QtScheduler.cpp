/*
 * Runs work from Qt's event loop, with one QTimer per id. start() serves both one-shot and
 * repeating work, and timers_ holds the live ones: an entry goes when a one-shot fires or cancel()
 * is called, and pending() simply looks for it.
 */
#include "base/QtScheduler.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace base {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
    elapsed_.start();
}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers_)
        delete timer;
}

double QtScheduler::monotonic() const {
    return static_cast<double>(elapsed_.nsecsElapsed()) / 1e9;
}

Scheduler::TimerId QtScheduler::start(double seconds, Task task, bool repeating) {
    // The cap of 2.0e9 ms, about 23 days, keeps the cast to int below in range; infinite and NaN
    // delays become 0.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    auto* timer = new QTimer(this);
    timer->setSingleShot(!repeating);
    // Coarse timers may end up to 5 % early, and what runs here is what the user sees and waits
    // for (alert durations, launch delays, the idle rule): keep every delay precise.
    timer->setTimerType(Qt::PreciseTimer);
    const TimerId id = nextId_++;
    timers_.emplace(id, timer);
    connect(timer, &QTimer::timeout, this, [this, id, repeating, task = std::move(task)] {
        if (!repeating) {
            auto it = timers_.find(id);
            if (it == timers_.end()) return;
            // This lambda belongs to the timer and is still running, so deletion has to wait. With
            // the entry gone first, pending(id) is false inside the task.
            it->second->deleteLater();
            timers_.erase(it);
        }
        task();
    });
    timer->start(static_cast<int>(std::lround(ms)));
    return id;
}

Scheduler::TimerId QtScheduler::after(double seconds, Task task) {
    return start(seconds, std::move(task), false);
}
Scheduler::TimerId QtScheduler::every(double seconds, Task task) {
    return start(std::max(seconds, 0.001), std::move(task), true);
}

void QtScheduler::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Stops at once but deletes later, since a repeating task may cancel its own timer.
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

bool QtScheduler::pending(TimerId id) const {
    return timers_.count(id) != 0;
}

QtScheduler& QtScheduler::shared() {
    static auto* instance = new QtScheduler();
    return *instance;
}

} // namespace base
