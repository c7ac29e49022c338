/*
 * Filters the window's events and passes wheel, pinch and press input to the callbacks. Returning
 * true stops an event here, false lets it go on to the window, and so does a missing callback.
 */
#include "island/IslandHostingView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>

IslandHostingView::IslandHostingView(QWindow* window) : QObject(window) {
    // The window is also this object's parent, so the filter is destroyed along with it.
    window->installEventFilter(this);
}

bool IslandHostingView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        if (!onScroll) return false;
        auto* w = static_cast<QWheelEvent*>(event);
        // Touchpads report pixels; wheels report angles only.
        const QPointF d = !w->pixelDelta().isNull() ? QPointF(w->pixelDelta())
                                                    : QPointF(w->angleDelta()) / 120.0 * pointsPerNotch;
        // A delta is the content's travel: the fingers moved the other way, unless the device
        // scrolls naturally. Qt on X11 leaves inverted() unset, so the device is asked.
        const QPointingDevice* device = w->pointingDevice();
        const bool natural =
            w->inverted() || (device && naturalScrolling && naturalScrolling(device->systemId()));
        // One notch with an angle of -120 gives -20 points; without natural scrolling the sign
        // flips, so fingerDown is 20.
        const QPointF fingers = natural ? d : -d;
        Scroll s;
        s.dx = fingers.x();
        s.fingerDown = fingers.y();
        s.ended = w->phase() == Qt::ScrollEnd;
        s.momentum = w->phase() == Qt::ScrollMomentum;
        return onScroll(s);
    }
    case QEvent::NativeGesture: {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (!onMagnify) return false;
        // Each zoom event passes its own value on, while the end of any native gesture, not just a
        // zoom, reports 0 and true.
        if (g->gestureType() == Qt::ZoomNativeGesture)
            onMagnify(g->value(), false);
        else if (g->gestureType() == Qt::EndNativeGesture)
            onMagnify(0, true);
        else
            return false;
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        // This runs for every button and before onSecondary, and has no say in whether the press
        // is consumed.
        if (onPress) onPress();
        if (m->button() == Qt::RightButton && onSecondary) return onSecondary();
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
