#pragma once
// How long the user has been away: the time since the last input event of any kind, from any
// device. Read once per animation frame, so backends answer without blocking for long.
#include <optional>

namespace platform {

class IdleTime {
public:
    virtual ~IdleTime() = default;
    // Seconds since the last input event; nullopt when the desktop cannot tell.
    virtual std::optional<double> secondsSinceInput() = 0;
};

} // namespace platform
