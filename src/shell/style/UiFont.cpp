#include "shell/style/UiFont.h"

#include <QGuiApplication>

namespace UiFont {

QFont font(double points, QFont::Weight weight) {
    QFont f(QString::fromLatin1(family));
    // Sizes are logical pixels; a pixel size keeps them independent of the screen's DPI setting.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

void install(QGuiApplication& app) {
    app.setFont(font(13));
}

} // namespace UiFont
