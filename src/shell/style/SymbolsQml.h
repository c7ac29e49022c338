#pragma once
// Symbols and the UI font for QML: singletons `Symbols` and `UiFont` in the module "Tulo.Style"
// 1.0, registered at run time by registerSymbolsQml() (call it once before loading QML).
//
//   import Tulo.Style
//   Text { font.family: Symbols.family; text: Symbols.glyph(item.symbol) }
//   Text { font: UiFont.font(12.5, Font.DemiBold); textFormat: Text.PlainText }
#include <QFont>
#include <QObject>
#include <QString>

class SymbolsQml : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;
    QString family() const;
    Q_INVOKABLE QString glyph(const QString& name) const;
    Q_INVOKABLE bool known(const QString& name) const;
};

class UiFontQml : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;
    QString family() const;
    // `weight` is a QML Font weight (Font.Normal, Font.DemiBold, Font.Bold, ...).
    Q_INVOKABLE QFont font(double points, int weight = QFont::Normal) const;
};

// Registers `Symbols` and `UiFont` under "Tulo.Style" 1.0; later calls do nothing.
void registerSymbolsQml();
