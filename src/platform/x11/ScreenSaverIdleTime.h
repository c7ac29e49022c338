#pragma once
// Idle time from the X screensaver extension, on the application's own X connection.
#include "platform/IdleTime.h"

namespace platform {

class ScreenSaverIdleTime final : public IdleTime {
public:
    ScreenSaverIdleTime();
    std::optional<double> secondsSinceInput() override;

private:
    bool available_ = false;
};

} // namespace platform
