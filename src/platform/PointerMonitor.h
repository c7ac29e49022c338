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
    // Called on the main thread after the pointer moved, the moves of one read of the desktop's
    // events as one call. Motion is asked of the desktop only while a handler is set; an empty
    // handler stops it.
    virtual void setMotionHandler(std::function<void()> moved) = 0;
    // Rises each time another application starts a drag that carries data.
    virtual int dragChangeCount() const = 0;
    // The pointer in global points (origin at the bottom left of the primary screen, y up).
    virtual geo::Point location() const = 0;
    virtual bool anyButtonDown() const = 0;
};

} // namespace platform
