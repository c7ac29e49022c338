#pragma once
// The island's black outline: flared top shoulders that merge into the top bar and rounded
// bottom corners, or a plain rounded rectangle for the handle, with an optional soft shadow.
// The outline itself is a pure function a test can render; the item paints it.
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

// The outline's parameters for the island's state.
struct IslandOutline {
    double topRadius = 0;
    double bottomRadius = 0;
    double topCorners = 0; // above 0: the handle's rounded rectangle
    double shadowOpacity = 0;
    bool operator==(const IslandOutline&) const = default;

    // `quiet`: compact with no alert on screen. `band`: the compact band's height.
    static IslandOutline forState(bool handle, bool quiet, bool open, double band);
};

class IslandShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY outlineChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY outlineChanged)
    Q_PROPERTY(double topCorners READ topCorners WRITE setTopCorners NOTIFY outlineChanged)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity WRITE setShadowOpacity NOTIFY outlineChanged)
    Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY outlineChanged)
    // The item is larger than the outline by these margins, for the shadow.
    Q_PROPERTY(double sideMargin READ sideMargin CONSTANT)
    Q_PROPERTY(double bottomMargin READ bottomMargin CONSTANT)

public:
    static constexpr double shadowBlur = 18;
    static constexpr double shadowDrop = 8;

    explicit IslandShape(QQuickItem* parent = nullptr);

    // The outline in `r` (y down from r.top()). Radii too large for the rectangle are clamped,
    // so any size, zero included, gives a valid path.
    static QPainterPath path(const QRectF& r, double topRadius, double bottomRadius, double topCorners = 0);

    void paint(QPainter* painter) override;

    double topRadius() const { return topRadius_; }
    double bottomRadius() const { return bottomRadius_; }
    double topCorners() const { return topCorners_; }
    double shadowOpacity() const { return shadowOpacity_; }
    QColor fill() const { return fill_; }
    double sideMargin() const { return shadowBlur; }
    double bottomMargin() const { return shadowBlur + shadowDrop; }
    void setTopRadius(double v);
    void setBottomRadius(double v);
    void setTopCorners(double v);
    void setShadowOpacity(double v);
    void setFill(const QColor& c);

    // The outline's rectangle inside the item.
    QRectF outlineRect() const;

signals:
    void outlineChanged();

private:
    void changed();

    double topRadius_ = 6;
    double bottomRadius_ = 14;
    double topCorners_ = 0;
    double shadowOpacity_ = 0;
    QColor fill_ = Qt::black;
    QImage shadow_; // blurred silhouette, rebuilt when the outline changes
    bool shadowDirty_ = true;
};
