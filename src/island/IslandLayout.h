#pragma once
// What the island's views read of its size and outline, in one object: the hub's current size,
// the compact band's measures and the outline's parameters for the state. Recomputed whenever
// the hub publishes something that can change them; notifies only when a value really changed,
// so a quiet island is never redrawn.
#include "island/IslandShape.h"
#include "platform/Geo.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Hub;

class IslandLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the island window")
    Q_PROPERTY(double width READ width NOTIFY changed)
    Q_PROPERTY(double height READ height NOTIFY changed)
    Q_PROPERTY(double bandHeight READ bandHeight NOTIFY changed)
    Q_PROPERTY(double earWidth READ earWidth NOTIFY changed)
    Q_PROPERTY(bool lyricStrip READ lyricStrip NOTIFY changed)
    Q_PROPERTY(bool isHandle READ isHandle NOTIFY changed)
    Q_PROPERTY(bool quiet READ quiet NOTIFY changed)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY changed)
    Q_PROPERTY(bool onIsland READ onIsland NOTIFY changed)
    Q_PROPERTY(double cutWidth READ cutWidth NOTIFY changed)
    Q_PROPERTY(double cutHeight READ cutHeight NOTIFY changed)
    Q_PROPERTY(double pillWidth READ pillWidth NOTIFY changed)
    Q_PROPERTY(double topRadius READ topRadius NOTIFY changed)
    Q_PROPERTY(double bottomRadius READ bottomRadius NOTIFY changed)
    Q_PROPERTY(double topCorners READ topCorners NOTIFY changed)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity NOTIFY changed)
    // The island body's own press gesture is on (compact without an alert, or a held strip).
    Q_PROPERTY(bool pressEnabled READ pressEnabled NOTIFY changed)
    // What the content shows: "alert", "compact", "open", "recipes", "drop" or "listen".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    // Identity of the content, so that a new alert replaces the old one with a transition.
    Q_PROPERTY(QString contentKey READ contentKey NOTIFY changed)

public:
    explicit IslandLayout(Hub& hub, QObject* parent = nullptr);

    struct Values {
        geo::Size size;
        double bandHeight = 0;
        double earWidth = 0;
        bool lyricStrip = false;
        bool isHandle = false;
        bool quiet = true;
        bool hasNotch = false;
        bool onIsland = false;
        geo::Size cut;
        double pillWidth = 0;
        IslandOutline outline;
        bool pressEnabled = false;
        QString content;
        QString contentKey;
        bool operator==(const Values&) const = default;
    };
    static Values compute(const Hub& hub);

    const Values& values() const { return v_; }
    // The island body's hit area (outline plus shoulders) in points.
    geo::Size hitSize() const { return {v_.size.width + 2 * v_.outline.topRadius, v_.size.height}; }

    double width() const { return v_.size.width; }
    double height() const { return v_.size.height; }
    double bandHeight() const { return v_.bandHeight; }
    double earWidth() const { return v_.earWidth; }
    bool lyricStrip() const { return v_.lyricStrip; }
    bool isHandle() const { return v_.isHandle; }
    bool quiet() const { return v_.quiet; }
    bool hasNotch() const { return v_.hasNotch; }
    bool onIsland() const { return v_.onIsland; }
    double cutWidth() const { return v_.cut.width; }
    double cutHeight() const { return v_.cut.height; }
    double pillWidth() const { return v_.pillWidth; }
    double topRadius() const { return v_.outline.topRadius; }
    double bottomRadius() const { return v_.outline.bottomRadius; }
    double topCorners() const { return v_.outline.topCorners; }
    double shadowOpacity() const { return v_.outline.shadowOpacity; }
    bool pressEnabled() const { return v_.pressEnabled; }
    QString content() const { return v_.content; }
    QString contentKey() const { return v_.contentKey; }

public slots:
    void refresh();

signals:
    void changed();

private:
    Hub& hub_;
    Values v_;
};
