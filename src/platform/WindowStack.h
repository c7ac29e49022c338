#pragma once
// The app's own always-on-top windows: their order in front of other windows (from numeric
// levels, higher in front), the part of each that takes the pointer, and whether the desktop
// composites transparent pixels.
#include <cstdint>
#include <vector>

namespace platform {

struct PixelRect {
    int x = 0; // window-local, top-left origin, logical pixels
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

class WindowStack {
public:
    using WindowId = std::uintptr_t;
    virtual ~WindowStack() = default;
    // Keeps the window in front of normal windows, ordered among ours by level.
    virtual void setLevel(WindowId window, int level) = 0;
    // Only these rectangles take clicks, scrolls and drops; elsewhere they reach the windows below.
    // With `clip` the window is also cut to them (for desktops that do not composite).
    virtual void setShape(WindowId window, const std::vector<PixelRect>& input, bool clip) = 0;
    virtual bool compositing() const = 0;
    // Whether the id names one of this app's windows (the drag owner check uses it too).
    virtual bool isOwnWindow(WindowId window) const = 0;
};

} // namespace platform
