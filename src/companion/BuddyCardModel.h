#pragma once
// What the buddy's row in the Now tab shows: the character and name, the feeling, the days
// line, the energy label and bar, and the break button's title and state. Refreshed on the
// buddy's changes and the hub's tick; it tells the view only when something it shows changed.
#include "companion/BuddyRules.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <vector>

class Hub;
struct MenuRow;

namespace services {
class Focus;
}

namespace companion {

class Buddy;

class BuddyCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString feeling READ feeling NOTIFY changed)
    Q_PROPERTY(QString daysLine READ daysLine NOTIFY changed)
    Q_PROPERTY(double energy READ energy NOTIFY changed)
    Q_PROPERTY(QString energyLabel READ energyLabel NOTIFY changed)
    // The bar's fill in points, of `barWidth`.
    Q_PROPERTY(double barFill READ barFill NOTIFY changed)
    Q_PROPERTY(double barWidth READ barWidth CONSTANT)
    Q_PROPERTY(QColor barStart READ barStart NOTIFY changed)
    Q_PROPERTY(QColor barEnd READ barEnd NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool buttonPrimary READ buttonPrimary NOTIFY changed)

public:
    static constexpr double width = 120; // the energy bar's

    BuddyCardModel(Buddy& buddy, Hub& hub, services::Focus& focus, QObject* parent = nullptr);

    struct Values {
        bool shown = false;
        QString avatar, name, feeling, daysLine, energyLabel;
        double energy = 1, barFill = width;
        bool low = false;
        BuddyRules::BreakButton button;
        bool operator==(const Values&) const = default;
    };
    const Values& values() const { return v_; }
    void refresh();
    // How often refresh() found something new to show.
    int changes() const { return changes_; }

    bool shown() const { return v_.shown; }
    QString avatar() const { return v_.avatar; }
    QString name() const { return v_.name; }
    QString feeling() const { return v_.feeling; }
    QString daysLine() const { return v_.daysLine; }
    double energy() const { return v_.energy; }
    QString energyLabel() const { return v_.energyLabel; }
    double barFill() const { return v_.barFill; }
    double barWidth() const { return width; }
    QColor barStart() const;
    QColor barEnd() const;
    QString buttonTitle() const { return QString::fromStdString(v_.button.title); }
    bool buttonEnabled() const { return v_.button.enabled; }
    bool buttonPrimary() const { return v_.button.primary; }

    // The break button: a five-minute break, and the panel closes.
    Q_INVOKABLE void takeBreak();
    // The card's context menu: its rows, and what choosing one does.
    static std::vector<MenuRow> menuRows();
    void choose(const std::string& id);
    Q_INVOKABLE void openMenu();

signals:
    void changed();

private:
    Buddy& buddy_;
    Hub& hub_;
    services::Focus& focus_;
    Values v_;
    int changes_ = 0;
};

} // namespace companion
