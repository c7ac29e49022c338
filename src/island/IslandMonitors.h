#pragma once
// The island's four mouse monitors as decisions: a click outside closes the open panel (or a
// recipe strip that was not opened by a hold), a drag with new drag data that did not start on
// our windows turns the compact island into the drop zone, and the button going up outside our
// windows ends it soon. Fed by the desktop's global pointer events.
#include "island/IslandRecords.h"
#include "platform/Geo.h"
#include "platform/PointerMonitor.h"

#include <functional>

class IslandMonitors {
public:
    struct Hooks {
        std::function<Phase()> phase;
        std::function<bool()> recipesByHold;
        std::function<void()> collapse;
        std::function<void()> beginDrop;
        std::function<void()> endDropSoon;
        // Whether a point hits one of the app's own windows where they take the pointer.
        std::function<bool(geo::Point)> insideOwn;
        // The island window's whole frame (its clear margins included).
        std::function<geo::Rect()> panelFrame;
    };

    IslandMonitors(platform::PointerMonitor& pointer, Hooks hooks);

    // Told of every press of the left or right button, after the island's own decision, and
    // whether it went to one of the app's windows.
    std::function<void(bool onOwnWindow)> pressed;

    void down(platform::PointerMonitor::Button button);
    void dragged();
    void up(platform::PointerMonitor::Button button);

    bool downInside() const { return downInside_; }
    int dragCountAtDown() const { return dragCountAtDown_; }

private:
    platform::PointerMonitor& pointer_;
    Hooks hooks_;
    int dragCountAtDown_ = 0;
    bool downInside_ = false;
};
