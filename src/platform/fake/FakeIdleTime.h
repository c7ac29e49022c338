#pragma once
#include "platform/IdleTime.h"

namespace platform {

class FakeIdleTime final : public IdleTime {
public:
    std::optional<double> idle = 0;
    int reads = 0;
    std::optional<double> secondsSinceInput() override {
        ++reads;
        return idle;
    }
};

} // namespace platform
