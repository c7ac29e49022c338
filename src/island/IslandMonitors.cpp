/*
 * Turns global presses, drags and releases into hub calls through the hooks. down() records where
 * the press landed and the drag count, and dragged() judges later movement against both.
 */
#include "island/IslandMonitors.h"

using Button = platform::PointerMonitor::Button;

IslandMonitors::IslandMonitors(platform::PointerMonitor& pointer, Hooks hooks)
    : pointer_(pointer), hooks_(std::move(hooks)), dragCountAtDown_(pointer.dragChangeCount()) {
    // The handlers capture this, so the object must stay at its address while they are installed.
    pointer_.setHandlers({[this](Button b) { down(b); }, [this](Button b) { up(b); }, [this] { dragged(); }});
}

void IslandMonitors::down(Button button) {
    if (button == Button::other) return;
    const geo::Point at = pointer_.location();
    dragCountAtDown_ = pointer_.dragChangeCount();
    downInside_ = hooks_.insideOwn(at);
    if (!downInside_) {
        const Phase phase = hooks_.phase();
        const bool closes = phase == Phase::open || (phase == Phase::recipes && !hooks_.recipesByHold());
        // A click in the window's clear margin is not inside our own area, yet does not collapse
        // the panel.
        if (closes && !hooks_.panelFrame().contains(at)) hooks_.collapse();
    }
    if (pressed) pressed(downInside_);
}

void IslandMonitors::dragged() {
    if (downInside_) return;
    const Phase phase = hooks_.phase();
    // A count of 5 at the press and 6 now means new drag data; beginDrop can then run on every
    // further move.
    if ((phase == Phase::compact || phase == Phase::drop) && pointer_.dragChangeCount() != dragCountAtDown_)
        hooks_.beginDrop();
}

void IslandMonitors::up(Button button) {
    if (button != Button::left) return;
    if (!hooks_.insideOwn(pointer_.location())) hooks_.endDropSoon();
}
