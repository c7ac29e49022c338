#pragma once
// Idle time from the X screensaver extension, on a connection of its own: a reply on Qt's
// connection passes through Qt's event reader thread, several times the cost of the question,
// and the eyes ask on every frame while they sleep. No events are selected on it.
#include "platform/IdleTime.h"

struct xcb_connection_t;

namespace platform {

class ScreenSaverIdleTime final : public IdleTime {
public:
    ScreenSaverIdleTime();
    ~ScreenSaverIdleTime() override;
    ScreenSaverIdleTime(const ScreenSaverIdleTime&) = delete;
    ScreenSaverIdleTime& operator=(const ScreenSaverIdleTime&) = delete;
    std::optional<double> secondsSinceInput() override;

private:
    xcb_connection_t* c_ = nullptr;
    unsigned root_ = 0;
    bool available_ = false;
};

} // namespace platform
