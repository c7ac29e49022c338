#pragma once
#include "platform/Presence.h"

namespace platform {

class FakePresence final : public Presence {
public:
    Handler handler;
    void watch(Handler h) override { handler = std::move(h); }
    // What the desktop would report.
    void report(Change change) {
        if (handler) handler(change);
    }
};

} // namespace platform
