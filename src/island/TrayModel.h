#pragma once
// What the Tray tab shows, worked out in one place: the desk chips, which of the three content
// rows appears, and the tile row (new arrivals first, then the kept items) with each tile's
// title, subtitle, picture and menu. It refreshes on the store's and the hub's changes and on
// every tick (arrivals and the clipboard history publish nothing), asks each file whether it
// exists once per refresh, never per paint, and notifies only when something shown changed.
// The views call back by tile key; a key that just left does nothing. Main thread only.
#include "island/Opener.h"
#include "island/PopupMenu.h"
#include "island/StoreViewModel.h"
#include "island/services/CaptureServices.h"
#include "shell/CaptureItem.h"
#include "shell/Workspace.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Hub;
class Store;

class TrayModel : public StoreViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList chips READ chipsValue NOTIFY changed)
    Q_PROPERTY(bool allOn READ allOn NOTIFY changed)
    Q_PROPERTY(int content READ contentValue NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(QString captureTooltip READ captureTooltip CONSTANT)
    Q_PROPERTY(QString tileTooltip READ tileTooltip CONSTANT)

public:
    static constexpr std::size_t chipLimit = 5;
    static constexpr std::size_t arrivalLimit = 3;
    // A text tile lays out no more than this many characters: it shows four lines of them.
    static constexpr std::size_t previewLimit = 400;

    enum class Content { hint, intro, tiles };
    struct Chip {
        std::string id, title;
        bool on = false;
        bool operator==(const Chip&) const = default;
    };
    struct Tile {
        std::string key; // the item's id, or the arrival's path
        bool arrival = false;
        bool screenshot = false;
        std::string title;    // one line
        std::string subtitle; // one line; none for arrivals
        std::string symbol;
        std::string text;     // a text item's first characters
        bool textual = false; // a text item: its text shows instead of a symbol
        std::string path;     // the file a picture comes from
        bool image = false;   // fills the frame (else a file's icon, fitted)
        bool exists = true;
        bool operator==(const Tile&) const = default;
    };
    struct Values {
        std::vector<Chip> chips; // desks only; "All" is `allOn`
        bool allOn = true;
        Content content = Content::intro;
        std::vector<Tile> tiles;
        bool operator==(const Values&) const = default;
    };
    struct Inputs {
        const std::vector<CaptureItem>& items;
        const std::vector<Workspace>& desks;
        const std::vector<services::Arrival>& arrivals;
        bool clipsEmpty = true;
        std::optional<std::string> filter;
        std::function<bool(const CaptureItem&)> exists;
    };
    // The rules, without the hub or the store.
    static Values compute(const Inputs& in);
    // A kept item's context menu; choices are "open", "copy", "reveal", "read", "remove" and
    // "file:" followed by a desk's id ("file:" alone takes the item off its desk).
    static std::vector<MenuRow> itemMenu(const CaptureItem& item, const std::vector<Workspace>& desks);
    // The tile of a new file: shown as a transient file item titled by its name.
    static CaptureItem arrivalItem(const services::Arrival& arrival);

    explicit TrayModel(QObject* parent = nullptr); // the app's store, the desktop's opener
    TrayModel(Hub& hub, Store& store, const Opener::Deps& desktop, QObject* parent = nullptr);
    ~TrayModel() override;

    const Values& values() const { return v_; }
    int changes() const { return changes_; }

    QVariantList chipsValue() const;
    bool allOn() const { return v_.allOn; }
    int contentValue() const { return static_cast<int>(v_.content); }
    QAbstractListModel* tiles() const;
    static QString captureTooltip();
    static QString tileTooltip();

    // From the views.
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void showDesk(const QString& id);
    Q_INVOKABLE void captureNow();
    Q_INVOKABLE void openTile(const QString& key);
    Q_INVOKABLE void dragTile(const QString& key);
    Q_INVOKABLE void keepArrival(const QString& key);
    // The item's menu at the pointer, as a window of its own.
    Q_INVOKABLE void showMenu(const QString& key);
    // A choice of the item's menu (the menu calls it; tests too).
    void choose(const std::string& itemId, const std::string& choice);
    QMenu* menu() const;

public slots:
    void refresh() override;

signals:
    void changed();

protected:
    void watch(Hub& hub) override;

private:
    std::optional<CaptureItem> item(const std::string& id);
    std::optional<services::Arrival> arrival(const std::string& path) const;

    Opener opener_;
    std::function<void(const std::string&)> reveal_;
    Values v_;
    std::vector<services::Arrival> arrivals_; // as of the last refresh
    int changes_ = 0;
    class Tiles;
    Tiles* tiles_;
    QPointer<QMenu> menu_;
};
