#pragma once
// What the Now tab shows, worked out in one place: the front app's header and quick actions,
// which of the middle rows appear, the first four live items and the recipe pills with their
// hints and tooltips. The neighbouring services publish nothing, so it refreshes on the hub's
// changes and on every tick, and notifies only when something it shows really changed.
// Main thread only.
#include "island/services/AutomationServices.h"
#include "shell/style/Color.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <string>
#include <vector>

class Hub;

class NowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* hub READ hubObject WRITE setHubObject NOTIFY hubChanged)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY changed)
    Q_PROPERTY(QImage icon READ icon NOTIFY changed)
    Q_PROPERTY(bool trusted READ trusted NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actionsValue NOTIFY changed)
    Q_PROPERTY(bool showBuddy READ showBuddy NOTIFY changed)
    Q_PROPERTY(bool showCrew READ showCrew NOTIFY changed)
    Q_PROPERTY(bool showAgents READ showAgents NOTIFY changed)
    Q_PROPERTY(bool showMusic READ showMusic NOTIFY changed)
    Q_PROPERTY(bool showLive READ showLive NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chipsValue NOTIFY changed)
    Q_PROPERTY(QVariantList pills READ pillsValue NOTIFY changed)
    Q_PROPERTY(QString emptyLiveText READ emptyLiveText CONSTANT)

public:
    static constexpr std::size_t chipLimit = 4;
    static constexpr std::size_t hintedPills = 4; // Control-Option-1 to 4 run the first four

    explicit NowModel(QObject* parent = nullptr);
    explicit NowModel(Hub& hub, QObject* parent = nullptr);

    struct ActionRow {
        std::string id, label, symbol;
        bool primary = false;
        bool operator==(const ActionRow&) const = default;
    };
    struct Chip {
        std::string id, symbol, text, detail;
        Color tint;
        std::optional<double> progress;
        bool pulse = false;
        bool tappable = false;
        bool stoppable = false;
        bool operator==(const Chip&) const = default;
    };
    struct RecipePill {
        std::string name, symbol, hint, tooltip;
        bool operator==(const RecipePill&) const = default;
    };
    struct Values {
        std::string header;
        bool trusted = true;
        std::optional<qint64> iconKey;
        std::vector<ActionRow> actions;
        bool showBuddy = false, showCrew = false, showAgents = false, showMusic = false, showLive = false;
        std::vector<Chip> chips;
        std::vector<RecipePill> pills;
        bool operator==(const Values&) const = default;
    };
    const Values& values() const { return v_; }
    // How many times the model told its views to redraw.
    int changes() const { return changes_; }

    QString header() const { return QString::fromStdString(v_.header); }
    bool hasIcon() const { return v_.iconKey.has_value(); }
    QImage icon() const { return icon_; }
    bool trusted() const { return v_.trusted; }
    bool showBuddy() const { return v_.showBuddy; }
    bool showCrew() const { return v_.showCrew; }
    bool showAgents() const { return v_.showAgents; }
    bool showMusic() const { return v_.showMusic; }
    bool showLive() const { return v_.showLive; }
    QVariantList actionsValue() const;
    QVariantList chipsValue() const;
    QVariantList pillsValue() const;
    // The row's own text for the moment the list runs out: fixed, the one rich text here.
    static QString emptyLiveText();

    // From the views. Indices and ids are checked: a view may call with a row that just left.
    Q_INVOKABLE void runAction(int index);
    Q_INVOKABLE void askForAccess();
    Q_INVOKABLE void tapLive(const QString& id);
    Q_INVOKABLE void stopLive(const QString& id);
    Q_INVOKABLE void runRecipe(int index);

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
    QImage icon_;
    std::vector<services::ContextAction> runnable_; // the actions shown, with their runs
    int changes_ = 0;
};
