/*
 * Picks an icon's form and sizes, with progress taking precedence over pulse, and computes the
 * disc's opacity.
 */
#include "island/LiveIconModel.h"

#include <cmath>

namespace LiveIconModel {

Icon icon(bool hasProgress, bool pulse) {
    Icon i;
    if (hasProgress) {
        i.form = Form::ring;
        i.symbolSize = 8.5;
        i.ringSize = 19;
        i.ringWidth = 2.2;
    } else if (pulse) {
        i.form = Form::pulse;
        i.discSize = 22;
    }
    return i;
}

double pulseOpacity(double seconds) {
    const double v = std::sin(4 * seconds);
    // At 0 seconds this gives 0.125; an infinite or NaN time gives 0.
    return std::isfinite(v) ? 0.25 * (v + 1) / 2 : 0;
}

} // namespace LiveIconModel
