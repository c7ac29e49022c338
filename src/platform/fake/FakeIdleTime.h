#pragma once
#include "base/Scheduler.h"
#include "platform/IdleTime.h"

namespace platform {

class FakeIdleTime final : public IdleTime {
public:
    std::optional<double> idle = 0;
    int reads = 0;
    // When set, the idle time grows with this clock from the last input() on (`idle` is unused).
    const base::Clock* clock = nullptr;
    double lastInput = 0;

    std::optional<double> secondsSinceInput() override {
        ++reads;
        if (clock) return clock->monotonic() - lastInput;
        return idle;
    }
    // The user touched a key or the mouse.
    void input() {
        idle = 0;
        if (clock) lastInput = clock->monotonic();
    }
};

} // namespace platform
