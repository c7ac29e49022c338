#pragma once
// The start-up sweep: once at launch a bright line traces the island's outline, growing from the
// middle of the outline's path in both directions, in the configured halo palette.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Hub;
class QVariantAnimation;

class Ignition : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // When set, the sweep follows this hub: shown while it ignites, drawn to its progress (eased
    // as the hub asks), in the configured halo palette.
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHub NOTIFY hubChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList colors READ colorList WRITE setColorList NOTIFY inputsChanged)
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY inputsChanged)
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY inputsChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY inputsChanged)
    Q_PROPERTY(double topCorners READ topCorners WRITE setTopCorners NOTIFY inputsChanged)

public:
    // How long the sweep takes to fade in (the platform's default ease in and out).
    static constexpr double fadeIn = 0.35;

    explicit Ignition(QQuickItem* parent = nullptr);

    QObject* hubObject() const;
    void setHub(QObject* hub);

    double progress() const { return progress_; }
    void setProgress(double v);
    QVariantList colorList() const;
    void setColorList(const QVariantList& list);
    double margin() const { return margin_; }
    void setMargin(double v);
    double topRadius() const { return topRadius_; }
    void setTopRadius(double v);
    double bottomRadius() const { return bottomRadius_; }
    void setBottomRadius(double v);
    double topCorners() const { return topCorners_; }
    void setTopCorners(double v);

    void paint(QPainter* painter) override;

    // Paints the sweep at progress i along `outline`.
    static void render(QPainter& painter, const QPainterPath& outline, QPointF centre, double progress,
                       const QList<QColor>& colors, QImage& scratch);

signals:
    void hubChanged();
    void inputsChanged();

private:
    void changed();
    void followIgnite();
    void followIgniting();
    void followPalette();

    Hub* hub_ = nullptr;
    QVariantAnimation* sweep_ = nullptr;
    QVariantAnimation* fade_ = nullptr;

    double progress_ = 1;
    QList<QColor> colors_;
    double margin_ = 0;
    double topRadius_ = 6;
    double bottomRadius_ = 14;
    double topCorners_ = 0;
    QImage scratch_;
};
