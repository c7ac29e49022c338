#pragma once
// Context menus and pull-down menus of the island's views as windows of their own (QMenu): the
// island window is clipped to the island, so a menu drawn inside it would be cut off. A menu is
// built from rows of data (entries, separators, submenus, disabled entries), which a view model
// works out and a test checks without a window; a choice comes back as the entry's id. Texts are
// plain: "&" shows as itself, never as a mnemonic, and a line break never splits a row.
// Main thread only.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QQuickItem;

struct MenuRow {
    enum class Kind { entry, separator, submenu };
    Kind kind = Kind::entry;
    std::string id; // what choosing the entry reports
    std::string text;
    bool enabled = true;
    std::vector<MenuRow> rows; // a submenu's own

    static MenuRow entry(std::string id, std::string text, bool enabled = true);
    static MenuRow separator();
    static MenuRow submenu(std::string text, std::vector<MenuRow> rows);
    bool operator==(const MenuRow&) const = default;
};

class PopupMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using Choose = std::function<void(const std::string& id)>;

    explicit PopupMenu(QObject* parent = nullptr);
    ~PopupMenu() override;

    // A QMenu of the rows, deleted when it closes; choosing an entry calls `choose` with its id
    // after the menu has closed.
    static QMenu* build(const std::vector<MenuRow>& rows, Choose choose);
    // Builds and shows the rows at `at` (global coordinates), else at the pointer.
    static QMenu* show(const std::vector<MenuRow>& rows, Choose choose, std::optional<QPoint> at = {});
    // What QMenu is given to show `text` as it stands: "&" doubled, breaks and tabs as spaces.
    static QString label(const std::string& text);

    // Rows to and from QML: each a map with "id", "text", "enabled", "separator" and "rows".
    static std::vector<MenuRow> fromVariant(const QVariantList& rows);
    static QVariantList toVariant(const std::vector<MenuRow>& rows);

    // From the views: the rows at the pointer, or under a pull-down's button (its bottom-left
    // corner); a choice emits chosen(id).
    Q_INVOKABLE void popup(const QVariantList& rows);
    Q_INVOKABLE void popupUnder(const QVariantList& rows, QQuickItem* button);
    // The menu on screen, if any (tests look at it).
    QMenu* menu() const;

signals:
    void chosen(const QString& id);

private:
    void open(const QVariantList& rows, std::optional<QPoint> at);

    QPointer<QMenu> menu_;
};
