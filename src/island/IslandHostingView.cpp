#include "island/IslandHostingView.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QWindow>

IslandHostingView::IslandHostingView(QWindow* window) : QObject(window) {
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
        Scroll s;
        s.dx = d.x();
        s.fingerDown = w->inverted() ? d.y() : -d.y();
        s.ended = w->phase() == Qt::ScrollEnd;
        s.momentum = w->phase() == Qt::ScrollMomentum;
        return onScroll(s);
    }
    case QEvent::NativeGesture: {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        if (!onMagnify) return false;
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
        if (m->button() == Qt::RightButton && onSecondary) return onSecondary();
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
