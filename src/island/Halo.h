#pragma once
// The halo: a turning glow along the island's outline whose strength, colours and speed follow
// the hub. Its frame clock runs only while the halo is awake, at most 40 frames a second, so a
// quiet island costs no frames at all.
#include "island/FrameClock.h"
#include "island/HaloModel.h"
#include "island/HaloRenderer.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Hub;

class Halo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // When set, whether the halo is awake, its level, speed and colours follow this hub.
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHub NOTIFY hubChanged)
    Q_PROPERTY(bool awake READ awake WRITE setAwake NOTIFY inputsChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList colors READ colorList WRITE setColorList NOTIFY inputsChanged)
    // The voice level when no hub is set (previews); with a hub, dictation's level is used.
    Q_PROPERTY(double voice READ voice WRITE setVoice NOTIFY inputsChanged)
    // Used when no level source is set (previews); the hub's level is read per frame otherwise.
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY inputsChanged)
    // The outline: the item's rectangle inset by `margin` on every side (room for the glow).
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY inputsChanged)
    Q_PROPERTY(double topRadius READ topRadius WRITE setTopRadius NOTIFY inputsChanged)
    Q_PROPERTY(double bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY inputsChanged)
    Q_PROPERTY(double topCorners READ topCorners WRITE setTopCorners NOTIFY inputsChanged)

public:
    using LevelSource = std::function<double(double seconds, double voice)>;

    explicit Halo(QQuickItem* parent = nullptr);

    QObject* hubObject() const;
    void setHub(QObject* hub);

    bool awake() const { return awake_; }
    void setAwake(bool v);
    double speed() const { return speed_; }
    void setSpeed(double v);
    QVariantList colorList() const;
    void setColorList(const QVariantList& list);
    void setColors(QList<QColor> colors);
    double voice() const { return voice_; }
    void setVoice(double v);
    double level() const { return level_; }
    void setLevel(double v);
    double margin() const { return margin_; }
    void setMargin(double v);
    double topRadius() const { return topRadius_; }
    void setTopRadius(double v);
    double bottomRadius() const { return bottomRadius_; }
    void setBottomRadius(double v);
    double topCorners() const { return topCorners_; }
    void setTopCorners(double v);

    void setLevelSource(LevelSource source) { levelSource_ = std::move(source); }
    void setClock(FrameClock* clock);
    bool animating() const { return hold_.held(); }
    long long frames() const { return frames_; }
    const HaloModel::Frame& current() const { return frame_; }
    const HaloRenderer& renderer() const { return renderer_; }

    void paint(QPainter* painter) override;

    // A clockwise angular gradient starting at `angle`: Qt's conical gradient, mirrored.
    static QBrush angular(QPointF centre, double angle, const QList<QColor>& colors);
    // Blurs a stroke of `path` and draws it at `opacity`; the blur runs at a lower resolution.
    static void glow(QPainter& painter, const QPainterPath& path, const QPen& pen, double blurRadius,
                     double opacity, QImage& scratch);

    QPainterPath outline() const;
    // The island's outline in a rectangle (flared shoulders, or a rounded rectangle for the handle).
    static QPainterPath outlineFor(const QRectF& rect, double topRadius, double bottomRadius,
                                   double topCorners);

    static FrameClock& sharedClock();

signals:
    void hubChanged();
    void inputsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void onFrame();
    void updateHold();
    FrameClock& clock() const;
    void pullFromHub();

    Hub* hub_ = nullptr;
    const void* hubPalette_ = nullptr;

    bool awake_ = false;
    double speed_ = 0.07;
    QList<QColor> colors_;
    double voice_ = 0;
    double level_ = 0;
    double margin_ = 0;
    double topRadius_ = 6;
    double bottomRadius_ = 14;
    double topCorners_ = 0;
    LevelSource levelSource_;
    FrameClock* clock_ = nullptr;
    FrameHold hold_;
    QMetaObject::Connection frameConnection_;
    HaloModel::Frame frame_;
    bool shownVisible_ = false;
    long long frames_ = 0;
    HaloRenderer renderer_;
};
