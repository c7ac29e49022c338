/*
 * Gives QML access to the symbol and font functions through two thin singleton objects. They hold
 * no state: each call converts between Qt and standard strings and passes straight on to the
 * namespaces Symbols and UiFont.
 */
#include "shell/style/SymbolsQml.h"

#include "shell/style/Symbols.h"
#include "shell/style/UiFont.h"

#include <QQmlEngine>

QString SymbolsQml::family() const {
    return QString::fromLatin1(Symbols::family);
}

QString SymbolsQml::glyph(const QString& name) const {
    return Symbols::glyph(name.toStdString());
}

bool SymbolsQml::known(const QString& name) const {
    return Symbols::known(name.toStdString());
}

QString UiFontQml::family() const {
    return QString::fromLatin1(UiFont::family);
}

QFont UiFontQml::font(double points, int weight) const {
    // The number comes from QML unchecked, so it is brought into 1 to 1000, the range of
    // QFont::Weight, before the cast: 0 becomes 1 and 1200 becomes 1000.
    return UiFont::font(points, static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
}

void registerSymbolsQml() {
    static bool done = false;
    if (done) return;
    done = true;
    // The engine takes ownership of the object the callback returns, so nothing here deletes it.
    qmlRegisterSingletonType<SymbolsQml>(
        "Tulo.Style", 1, 0, "Symbols", [](QQmlEngine*, QJSEngine*) -> QObject* { return new SymbolsQml(); });
    qmlRegisterSingletonType<UiFontQml>("Tulo.Style", 1, 0, "UiFont",
                                        [](QQmlEngine*, QJSEngine*) -> QObject* { return new UiFontQml(); });
}
