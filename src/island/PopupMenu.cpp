/*
 * Turns rows of data into QMenu windows and reports a choice as the entry's id. A view's call ends
 * in open, which converts the variant list to MenuRow values, builds a menu from them and pops it
 * up. A triggered entry queues its callback on the event loop, and for menus opened from a view
 * that callback emits chosen. The menu deletes itself on closing, so the object holds it through a
 * guarded pointer that turns null by itself. The two variant functions read and write the same map
 * format and must change together.
 */
#include "island/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPoint>
#include <QQuickItem>
#include <QTimer>

MenuRow MenuRow::entry(std::string id, std::string text, bool enabled) {
    MenuRow row;
    row.id = std::move(id);
    row.text = std::move(text);
    row.enabled = enabled;
    return row;
}

MenuRow MenuRow::separator() {
    MenuRow row;
    row.kind = Kind::separator;
    return row;
}

MenuRow MenuRow::submenu(std::string text, std::vector<MenuRow> rows) {
    MenuRow row;
    row.kind = Kind::submenu;
    row.text = std::move(text);
    row.rows = std::move(rows);
    return row;
}

PopupMenu::PopupMenu(QObject* parent) : QObject(parent) {}

PopupMenu::~PopupMenu() {
    // The menu has no parent, so one still open has to be deleted here. Deferring it lets a
    // handler of the menu that is still on the stack return first.
    if (menu_) menu_->deleteLater();
}

QString PopupMenu::label(const std::string& text) {
    QString out = QString::fromStdString(text);
    // A tab would start the shortcut column; a line break would make a row of two lines.
    for (QChar& c : out)
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
    // QMenu reads a single "&" as the mark of a mnemonic, so "Cut & Paste" is passed as "Cut &&
    // Paste" and drawn with one.
    out.replace(u'&', QStringLiteral("&&"));
    return out;
}

namespace {

void fill(QMenu& menu, const std::vector<MenuRow>& rows, const std::function<void(std::string)>& pick) {
    for (const MenuRow& row : rows) {
        switch (row.kind) {
        case MenuRow::Kind::separator:
            menu.addSeparator();
            break;
        case MenuRow::Kind::submenu: {
            QMenu* sub = menu.addMenu(PopupMenu::label(row.text));
            sub->setEnabled(row.enabled);
            // The same callback goes down to each level, so an entry reports its id alike at any
            // depth.
            fill(*sub, row.rows, pick);
            break;
        }
        case MenuRow::Kind::entry: {
            QAction* action = menu.addAction(PopupMenu::label(row.text));
            action->setEnabled(row.enabled);
            // The lambda owns copies of the callback and the id, so the rows may be destroyed once
            // the menu is built.
            QObject::connect(action, &QAction::triggered, &menu, [pick, id = row.id] { pick(id); });
            break;
        }
        }
    }
}

} // namespace

QMenu* PopupMenu::build(const std::vector<MenuRow>& rows, Choose choose) {
    // Without a parent the menu is freed by closing alone: a caller that builds one and never
    // shows it must delete it.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The choice runs once the menu is gone: what it does may replace the rows' owner.
    fill(*menu, rows, [choose = std::move(choose)](std::string id) {
        // Calling an empty std::function throws, so a menu built without a callback just closes.
        if (!choose) return;
        QTimer::singleShot(0, [choose, id = std::move(id)] { choose(id); });
    });
    return menu;
}

QMenu* PopupMenu::show(const std::vector<MenuRow>& rows, Choose choose, std::optional<QPoint> at) {
    QMenu* menu = build(rows, std::move(choose));
    menu->popup(at.value_or(QCursor::pos()));
    return menu;
}

std::vector<MenuRow> PopupMenu::fromVariant(const QVariantList& rows) {
    std::vector<MenuRow> out;
    for (const QVariant& value : rows) {
        const QVariantMap map = value.toMap();
        // A true "separator" wins over all other keys of the map.
        if (map.value(QStringLiteral("separator")).toBool()) {
            out.push_back(MenuRow::separator());
            continue;
        }
        MenuRow row;
        row.text = map.value(QStringLiteral("text")).toString().toStdString();
        row.enabled = map.value(QStringLiteral("enabled"), true).toBool();
        // The presence of "rows" decides, not its content: an empty list still gives a submenu,
        // and an "id" beside it is ignored. A map with just "text" becomes an enabled entry with
        // an empty id.
        if (map.contains(QStringLiteral("rows"))) {
            row.kind = MenuRow::Kind::submenu;
            row.rows = fromVariant(map.value(QStringLiteral("rows")).toList());
        } else {
            row.id = map.value(QStringLiteral("id")).toString().toStdString();
        }
        out.push_back(std::move(row));
    }
    return out;
}

QVariantList PopupMenu::toVariant(const std::vector<MenuRow>& rows) {
    QVariantList out;
    for (const MenuRow& row : rows) {
        QVariantMap map;
        switch (row.kind) {
        case MenuRow::Kind::separator:
            map.insert(QStringLiteral("separator"), true);
            break;
        case MenuRow::Kind::submenu:
            map.insert(QStringLiteral("text"), QString::fromStdString(row.text));
            map.insert(QStringLiteral("enabled"), row.enabled);
            map.insert(QStringLiteral("rows"), toVariant(row.rows));
            break;
        case MenuRow::Kind::entry:
            map.insert(QStringLiteral("id"), QString::fromStdString(row.id));
            map.insert(QStringLiteral("text"), QString::fromStdString(row.text));
            map.insert(QStringLiteral("enabled"), row.enabled);
            break;
        }
        out.push_back(map);
    }
    return out;
}

void PopupMenu::open(const QVariantList& rows, std::optional<QPoint> at) {
    // Closing comes before menu_ is overwritten, since afterwards this object could no longer
    // reach the old menu.
    if (menu_) menu_->close();
    // The choice arrives from the event loop after the menu has closed, when this object may
    // already be destroyed.
    QPointer<PopupMenu> self = this;
    menu_ = show(
        fromVariant(rows),
        [self](const std::string& id) {
            if (self) emit self->chosen(QString::fromStdString(id));
        },
        at);
}

QMenu* PopupMenu::menu() const {
    return menu_.data();
}

void PopupMenu::popup(const QVariantList& rows) {
    open(rows, std::nullopt);
}

void PopupMenu::popupUnder(const QVariantList& rows, QQuickItem* button) {
    if (button == nullptr) return open(rows, std::nullopt);
    // A button 24 high whose top left is at (100, 40) on screen opens its menu at (100, 64).
    open(rows, button->mapToGlobal(QPointF(0, button->height())).toPoint());
}
