#pragma once
// Mouse buttons, drags and motion anywhere on the desktop, whichever window they go to, and how
// many drags with data have started (the change count of the drag data). Reports no positions:
// the receiver asks for the pointer when it needs it. Nothing here is ever logged.
#include "platform/Geo.h"

#include <functional>

namespace platform {

class PointerMonitor {
public:
    enum class Button { left, right, other };
    struct Handlers {
        std::function<void(Button)> down;
        std::function<void(Button)> up;
        std::function<void()> leftDragged; // the pointer moved while the left button is held
    };

    virtual ~PointerMonitor() = default;
    // False when the desktop offers no global pointer events; the handlers are then never called.
    virtual bool available() const = 0;
    virtual void setHandlers(Handlers handlers) = 0;
    // Calls `moved` once, on the main thread, after the pointer next moves; the desktop then
    // stops reporting motion until this is called again, so a pointer in motion costs one report
    // per frame of the one who watches it rather than one per move. An empty handler stops it.
    virtual void watchMotion(std::function<void()> moved) = 0;
    // Rises each time another application starts a drag that carries data.
    virtual int dragChangeCount() const = 0;
    // The pointer in global points (origin at the bottom left of the primary screen, y up).
    virtual geo::Point location() const = 0;
    virtual bool anyButtonDown() const = 0;
};

} // namespace platform
