#pragma once
// A spring of the given response and damping fraction as an easing curve over the time it takes
// to settle, for a view's animation that moves like the hub's hint for the same change.
// QEasingCurve takes a plain function, so each spring is its own instantiation.
#include "shell/style/Spring.h"

#include <QEasingCurve>
#include <cmath>

template <double Response, double Damping> struct SpringCurve {
    static const Spring& spring() {
        static const Spring s{Response, Damping};
        return s;
    }
    static double settle() {
        static const double seconds = spring().settleDuration();
        return seconds;
    }
    static qreal progress(qreal p) {
        if (p <= 0) return 0;
        if (p >= 1) return 1;
        return spring().value(p * settle());
    }
    static QEasingCurve curve() {
        QEasingCurve c;
        c.setCustomType(progress);
        return c;
    }
    static int milliseconds() { return static_cast<int>(std::lround(settle() * 1000)); }
};
