#include "base/Scheduler.h"

namespace base {

void Timer::start(double seconds, Scheduler::Task task) {
    cancel();
    if (scheduler_ == nullptr) return;
    // Clear the id before the task runs so that the task may restart this timer.
    id_ = scheduler_->after(seconds, [this, task = std::move(task)] {
        id_ = 0;
        task();
    });
}

void Timer::startRepeating(double seconds, Scheduler::Task task) {
    cancel();
    if (scheduler_ != nullptr) id_ = scheduler_->every(seconds, std::move(task));
}

void Timer::cancel() {
    if (scheduler_ != nullptr && id_ != 0) scheduler_->cancel(id_);
    id_ = 0;
}

} // namespace base
