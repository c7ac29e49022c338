/*
 * A pointer moved by the test: each simulated action updates the stored position or button state
 * first and then calls the handlers, so a handler that queries the monitor sees the new state.
 * Button and drag handlers stay installed, while a motion callback is used up by the first report.
 */
#pragma once
#include "platform/PointerMonitor.h"

namespace platform {

class FakePointerMonitor final : public PointerMonitor {
public:
    Handlers handlers;
    std::function<void()> moved;
    int dragCount = 0;
    geo::Point pointer;
    bool down_ = false;
    bool isAvailable = true;

    bool available() const override { return isAvailable; }
    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void watchMotion(std::function<void()> m) override { moved = std::move(m); }
    int dragChangeCount() const override { return dragCount; }
    geo::Point location() const override { return pointer; }
    bool anyButtonDown() const override { return down_; }

    void press(geo::Point at, Button b = Button::left) {
        pointer = at;
        down_ = true;
        if (handlers.down) handlers.down(b);
    }
    void move(geo::Point to) {
        pointer = to;
        reportMotion();
    }
    void drag(geo::Point to) {
        pointer = to;
        // The drag handler runs before the motion callback, and both see the new position.
        if (handlers.leftDragged) handlers.leftDragged();
        reportMotion();
    }
    void release(Button b = Button::left) {
        down_ = false;
        if (handlers.up) handlers.up(b);
    }
    void reportMotion() {
        if (!moved) return;
        // Emptied before the call, so the callback can ask for the next motion through
        // watchMotion() without its new registration being wiped.
        auto once = std::move(moved);
        moved = nullptr;
        once();
    }
    // Another application starts a drag with data.
    void startDragData() { ++dragCount; }
};

} // namespace platform
