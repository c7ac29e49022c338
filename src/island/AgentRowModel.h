#pragma once
// What the Now tab's "Your AIs" row shows: one chip per offered AI service with its second line,
// a tap that brings its last chat back, its context menu and its drop. The service publishes
// nothing to the island, so the row looks again on the hub's tick and on phase changes and
// tells its views to redraw only when something it shows changed. Main thread only.
#include "island/PopupMenu.h"
#include "island/services/AiServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>
#include <vector>

class Hub;

class AgentRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    // Each a map: id, name, symbol, tint, appID, installed, lastTitle, hasLast, subtitle.
    Q_PROPERTY(QVariantList chips READ chipsValue NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)

public:
    explicit AgentRowModel(QObject* parent = nullptr);
    explicit AgentRowModel(Hub& hub, QObject* parent = nullptr);

    // A chip's second line: its last chat's title, else "Open app" when the app is installed,
    // else "New chat".
    static std::string subtitle(const services::ShownAgent& agent);
    // The chip's context menu: "New chat", and "Resume “<title>”" when it has a last chat.
    static std::vector<MenuRow> menuRows(const services::ShownAgent& agent);

    const std::vector<services::ShownAgent>& agents() const { return shown_; }
    int changes() const { return changes_; }
    QVariantList chipsValue() const;
    static QString title() { return QStringLiteral("Your AIs"); }
    static QString hint() {
        return QStringLiteral("Tap to jump back in · drop a file on one · ⌃⌥A asks about what's on screen");
    }

    // From the views; ids are checked, a chip may just have left.
    Q_INVOKABLE void tap(const QString& id);
    Q_INVOKABLE void openMenu(const QString& id);
    void choose(const std::string& agentId, const std::string& entry);
    // A drop on a chip's DropTarget (during its dropped()); whether the service took it.
    Q_INVOKABLE bool drop(QObject* target, const QString& id);
    bool drop(const std::string& id, const std::vector<services::DropItem>& items);

public slots:
    void refresh();

signals:
    void hubChanged();
    void changed();

private:
    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    void attach(Hub* hub);
    const services::ShownAgent* find(const std::string& id) const;
    services::Agents* service() const;

    QPointer<Hub> hub_;
    std::vector<services::ShownAgent> shown_;
    int changes_ = 0;
};
