#pragma once
// What the Desks tab shows, worked out in one place: a card per frozen desk in store order (its
// name, how long ago it was saved, the icons of its first apps, the counts line and the Update
// tooltip), and whether there are none. The cards follow the store and the hub's tick (the ages),
// and the model notifies only when something shown changed. The buttons and the card's menu call
// the desks service and the store by desk id: a card may be gone by the time a press arrives.
// Main thread only.
#include "base/Scheduler.h"
#include "shell/Workspace.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Hub;
class Store;

class DesksModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    // The store whose desks are shown; left unset, the app's own.
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cardsValue NOTIFY changed)
    Q_PROPERTY(QString freezeTitle READ freezeTitle CONSTANT)
    Q_PROPERTY(QString freezeNote READ freezeNote CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QVariantList menu READ menu CONSTANT)

public:
    static constexpr std::size_t iconLimit = 7;

    // One desk's card.
    struct Card {
        std::string id;
        std::string name;
        std::string ago;
        std::vector<std::string> icons; // bundle ids of the apps whose icons show, in order
        std::string summary;
        std::string updateTooltip;
        bool operator==(const Card&) const = default;
    };
    struct Inputs {
        std::function<std::size_t(const std::string& deskId)> filed; // tray items filed there
        std::function<bool(const std::string& bundleID)> hasIcon;    // installed, with an icon
        base::WallTime now;
        std::string locale;   // empty: the user's
        std::string timeZone; // empty: the user's
        // How long ago a date was, when the caller keeps the texts; empty: Fmt::ago.
        std::function<std::string(base::WallTime date)> ago;
    };
    // The cards of the desks, in their order. Of each desk's first seven apps only those with an
    // icon are listed: an app that is gone takes no room.
    static std::vector<Card> cards(const std::vector<Workspace>& desks, const Inputs& in);
    // "3 apps · 1 tabs", then " · 2 files" when files are filed there: plural for every count.
    static std::string summary(std::size_t apps, std::size_t tabs, std::size_t files);

    explicit DesksModel(QObject* parent = nullptr);
    DesksModel(Hub& hub, Store& store, QObject* parent = nullptr);
    ~DesksModel() override;

    const std::vector<Card>& values() const { return cards_; }
    bool empty() const { return cards_.empty(); }
    QVariantList cardsValue() const;
    static QString freezeTitle();
    static QString freezeNote();
    static QString emptyText();
    // The card's context menu as rows for PopupMenu: "rename" and "delete".
    static QVariantList menu();
    // How many times the model told its views to redraw.
    int changes() const { return changes_; }

    // From the views.
    Q_INVOKABLE void freeze();
    Q_INVOKABLE void resume(const QString& id);
    Q_INVOKABLE void update(const QString& id);
    Q_INVOKABLE void rename(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    // A menu row's id chosen on a card: "rename" or "delete".
    Q_INVOKABLE void choose(const QString& id, const QString& row);
    Q_INVOKABLE QImage icon(const QString& bundleID) const;

    void classBegin() override {}
    void componentComplete() override;

public slots:
    void refresh();
    // The tick: only the ages move on; the rest follows the store.
    void refreshAges();

signals:
    void hubChanged();
    void storeChanged();
    void changed();

private:
    QObject* hubObject() const;
    void setHubObject(QObject* hub);
    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    void attachHub(Hub* hub);
    void attachStore(Store* store);
    std::optional<Workspace> desk(const QString& id) const;
    std::string ago(base::WallTime date, base::WallTime now);
    base::WallTime now() const;

    QPointer<Hub> hub_;
    QPointer<Store> store_;
    std::vector<Card> cards_;
    // Ages of desks saved over a day ago are their dates, which stay the same: made once, as a
    // date formatter is costly to make (by the saved second).
    std::map<std::int64_t, std::string> dates_;
    int changes_ = 0;
};
