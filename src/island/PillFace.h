#pragma once
// The face of the pill-shaped button: a rounded fill and an edge just inside it. A primary pill
// is filled with its tint and has no light top edge; any other is a faint glass, lighter at the
// top, with a light top edge fading downwards.
#include "shell/style/Spring.h"

#include <QColor>
#include <QEasingCurve>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

class PillFace : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool primary READ primary WRITE setPrimary NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    // Added to every colour channel while the pill is pressed (0.08), 0 otherwise.
    Q_PROPERTY(double brighten READ brighten WRITE setBrighten NOTIFY changed)
    // The spring of the pressed state, as an easing curve over the time it takes to settle.
    Q_PROPERTY(QEasingCurve pressEasing READ pressEasing CONSTANT)
    Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)

public:
    static constexpr double edgeWidth = 0.8;
    static constexpr Spring pressSpring{0.25, 0.7, 0};

    struct Look {
        bool primary = false;
        QColor fill = Qt::white; // the primary pill's fill
        double radius = 10;
        double brighten = 0;
    };

    explicit PillFace(QQuickItem* parent = nullptr);

    bool primary() const { return look_.primary; }
    void setPrimary(bool on);
    QColor fill() const { return look_.fill; }
    void setFill(const QColor& c);
    double radius() const { return look_.radius; }
    void setRadius(double r);
    double brighten() const { return look_.brighten; }
    void setBrighten(double b);

    static QEasingCurve pressEasing();
    static int pressDuration();

    void paint(QPainter* painter) override;
    static void draw(QPainter& painter, const QRectF& frame, const Look& look);

signals:
    void changed();

private:
    Look look_;
};
