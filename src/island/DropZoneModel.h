#pragma once
// What the drop zone shows while a drag is on the way: the tray symbol (filled and larger while
// the drag is over the island), the title that follows it, the line under it, and, while the AI
// switch is on, up to three services to hand the drag to instead. A drop on one of those clears
// the island's targeted state first, then goes to that service. Main thread only.
#include "island/services/AiServices.h"
#include "island/services/CaptureServices.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstddef>
#include <string>
#include <vector>

class Hub;

class DropZoneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    Q_PROPERTY(bool targeted READ targeted NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(double symbolScale READ symbolScale NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString line READ line CONSTANT)
    Q_PROPERTY(bool showAgents READ showAgents NOTIFY changed)
    Q_PROPERTY(QString agentsLabel READ agentsLabel CONSTANT)
    Q_PROPERTY(QVariantList chips READ chipsValue NOTIFY changed)
    Q_PROPERTY(double spacerHeight READ spacerHeight NOTIFY changed)
    // The spring the zone moves with when a drag comes over the island or leaves it.
    Q_PROPERTY(QEasingCurve easing READ easing CONSTANT)
    Q_PROPERTY(int duration READ duration CONSTANT)

public:
    static constexpr std::size_t chipLimit = 3;
    static constexpr double springResponse = 0.3;
    static constexpr double springDamping = 0.7;

    struct Values {
        bool targeted = false;
        std::string symbol, title;
        double symbolScale = 1.0;
        bool showAgents = false;
        std::vector<services::ShownAgent> chips;
        double spacerHeight = 0;
        bool operator==(const Values&) const = default;
    };
    // The zone for the drag's state, the AI switch and the services offered, under a cut-out of
    // that height.
    static Values values(bool targeted, bool agentsOn, const std::vector<services::ShownAgent>& shown,
                         double cutHeight);

    explicit DropZoneModel(QObject* parent = nullptr);
    explicit DropZoneModel(Hub& hub, QObject* parent = nullptr);

    const Values& current() const { return v_; }
    bool targeted() const { return v_.targeted; }
    QString symbol() const { return QString::fromStdString(v_.symbol); }
    double symbolScale() const { return v_.symbolScale; }
    QString title() const { return QString::fromStdString(v_.title); }
    static QString line();
    bool showAgents() const { return v_.showAgents; }
    static QString agentsLabel();
    QVariantList chipsValue() const;
    double spacerHeight() const { return v_.spacerHeight; }
    static QEasingCurve easing();
    static int duration();

    // A drop on a service's chip: the island is no longer targeted, then the service gets the
    // items; the zone closes at once when it took them (so its report can show), else a moment
    // later. Answers whether the service took them.
    bool dropOn(const std::string& agentId, const std::vector<services::DropItem>& items);
    // The same from a chip's drop target (a DropTarget during its dropped()).
    Q_INVOKABLE bool dropOnAgent(QObject* target, const QString& agentId);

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
