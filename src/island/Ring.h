#pragma once
// The circular progress ring: a faint full track and, over it, the arc from the top clockwise
// to the progress. The arc never vanishes (at least a dot at the top) and never runs past a
// full circle.
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

class Ring : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // The line width in points (an item's `width` is its frame).
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    static constexpr double defaultLineWidth = 2.5;
    static constexpr double trackOpacity = 0.22;

    explicit Ring(QQuickItem* parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double p);
    QColor tint() const { return tint_; }
    void setTint(const QColor& c);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w);

    void paint(QPainter* painter) override;
    // The drawing itself, centred in `frame`.
    static void draw(QPainter& painter, const QRectF& frame, double progress, const QColor& tint,
                     double lineWidth);
    // The fraction of the circle the arc covers.
    static double arcFraction(double progress);

signals:
    void progressChanged();
    void tintChanged();
    void lineWidthChanged();

private:
    double progress_ = 0;
    QColor tint_ = Qt::white;
    double lineWidth_ = defaultLineWidth;
};
