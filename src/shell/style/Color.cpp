/*
 * Converts the toolkit-free colour to Qt's, narrowing each component to float.
 */
#include "shell/style/Color.h"

#include <QColor>

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}
