#pragma once
// What the recipe strip shows: a tile per recipe of the hub's menu (at most five) or the line that
// there are none, which tile is lit, whether the tiles take clicks, and the hint under them. In
// hold mode the island's press picks (the hub maps the finger to a tile) and the tile under it is
// lit; opened by a click or the hot key, the tiles are clicked and none is ever lit.
// Main thread only.
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <string>
#include <vector>

class Hub;

class RecipeMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    Q_PROPERTY(QVariantList tiles READ tilesValue NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(int lit READ lit NOTIFY changed)
    Q_PROPERTY(bool clickable READ clickable NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(double spacerHeight READ spacerHeight NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // The spring the lit tile moves with (the one the hub moves the finger's tile with).
    Q_PROPERTY(QEasingCurve litEasing READ litEasing CONSTANT)
    Q_PROPERTY(int litDuration READ litDuration CONSTANT)

public:
    static constexpr double litResponse = 0.25;
    static constexpr double litDamping = 0.75;

    struct Tile {
        std::string name, symbol;
        bool operator==(const Tile&) const = default;
    };
    struct Values {
        std::vector<Tile> tiles;
        int lit = -1; // none
        bool byHold = false;
        double spacerHeight = 0;
        bool operator==(const Values&) const = default;
    };

    explicit RecipeMenuModel(QObject* parent = nullptr);
    explicit RecipeMenuModel(Hub& hub, QObject* parent = nullptr);

    const Values& values() const { return v_; }
    QVariantList tilesValue() const;
    bool empty() const { return v_.tiles.empty(); }
    int lit() const { return v_.lit; }
    bool clickable() const { return !v_.byHold; }
    QString hint() const;
    double spacerHeight() const { return v_.spacerHeight; }
    static QString emptyText();
    static QEasingCurve litEasing();
    static int litDuration();

    // A tile's click: runs that recipe of the menu (the hub checks the index).
    Q_INVOKABLE void run(int index);

public slots:
    void refresh();

signals:
    void hubChanged();
    void changed();

private:
    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    void attach(Hub* hub);

    QPointer<Hub> hub_;
    Values v_;
};
