#pragma once
// The one UI font of the app. Roboto, because its digits are tabular by default: clocks and
// counters in the island must not jiggle as they tick, and Qt 6.4 cannot switch on a font's
// tabular-figures feature, so a font with proportional default digits (Inter) would.
#include <QFont>

class QGuiApplication;

namespace UiFont {

inline constexpr const char* family = "Roboto";

// The UI font at a size in points (the island's logical pixels) and weight.
QFont font(double points, QFont::Weight weight = QFont::Normal);

// Makes the UI font the application's default, so every text uses it unless told otherwise.
void install(QGuiApplication& app);

} // namespace UiFont
