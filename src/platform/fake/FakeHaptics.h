/*
 * Stands in for haptic feedback by keeping each requested pattern, in call order.
 */
#pragma once
#include "platform/Haptics.h"

#include <vector>

namespace platform {

class FakeHaptics final : public Haptics {
public:
    std::vector<Haptic> performed;
    void perform(Haptic pattern) override { performed.push_back(pattern); }
};

} // namespace platform
