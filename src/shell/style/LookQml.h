#pragma once
// The style kit for QML: a singleton `Look` in the module "Tulo.Style" 1.0, registered at run
// time with qmlRegisterSingletonType by registerLookQml() (call it once before loading QML;
// each engine gets its own instance and owns it).
//
//   import Tulo.Style
//   Rectangle { color: Look.card; border.color: Look.line }
//   Behavior on width { NumberAnimation { duration: Look.springDuration; easing: Look.easing } }
//
// `easing` follows the shared spring over `springDuration` milliseconds (the time it takes to
// settle within 0.1 %), so a plain NumberAnimation moves like the spring.
#include <QColor>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QString>

class LookQml : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor dim READ dim CONSTANT)
    Q_PROPERTY(QColor faint READ faint CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor pink READ pink CONSTANT)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(QEasingCurve easing READ easing CONSTANT)
    Q_PROPERTY(int springDuration READ springDuration CONSTANT)

public:
    explicit LookQml(QObject* parent = nullptr);
    ~LookQml() override;

    QColor card() const;
    QColor line() const;
    QColor dim() const;
    QColor faint() const;
    QColor red() const;
    QColor green() const;
    QColor pink() const;
    QColor accent() const;
    QEasingCurve easing() const { return springEasing(); }
    int springDuration() const { return springDurationMs(); }

    // Spectrum::named for QML (the halo's palette from the settings' `halo` text).
    Q_INVOKABLE QList<QColor> spectrum(const QString& name) const;

    // The spring as an easing curve over springDurationMs(), for C++ animations too.
    static QEasingCurve springEasing();
    static int springDurationMs();

    // Tells every live instance that Accent::color() changed.
    static void notifyAccentChanged();

signals:
    void accentChanged();
};

// Registers the `Look` singleton under "Tulo.Style" 1.0; later calls do nothing.
void registerLookQml();
