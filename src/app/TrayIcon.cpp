#include "app/TrayIcon.h"

#include "island/PanelSlots.h"
#include "shell/style/Symbols.h"

#include <QCursor>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSystemTrayIcon>

namespace {
// A small black island with two eyes, drawn rather than shipped so it is crisp at any size;
// used when the icon font is missing.
QIcon drawnIsland() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal h = size * 0.5;
        p.setBrush(QColor(20, 20, 22));
        p.setPen(QPen(QColor(242, 242, 247), size / 16.0));
        p.drawRoundedRect(QRectF(size * 0.06, (size - h) / 2, size * 0.88, h), h / 2, h / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(242, 242, 247));
        const qreal r = size * 0.07;
        p.drawEllipse(QPointF(size * 0.38, size / 2.0), r, r * 1.4);
        p.drawEllipse(QPointF(size * 0.62, size / 2.0), r, r * 1.4);
        icon.addPixmap(pm);
    }
    return icon;
}

// The status item's symbol from the icon font, white on the desktop's dark top bar.
QIcon statusSymbol() {
    if (!QFontDatabase::families().contains(QString::fromLatin1(Symbols::family))) return drawnIsland();
    const char* name = Symbols::known("capsule.portrait.tophalf.filled") ? "capsule.portrait.tophalf.filled"
                                                                         : "circle.dotted";
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font(QString::fromLatin1(Symbols::family));
        font.setPixelSize(size);
        p.setFont(font);
        p.setPen(QColor(242, 242, 247));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, Symbols::glyph(name));
        icon.addPixmap(pm);
    }
    return icon;
}

// A row's icon from the symbol font; none without the font or for an unknown name.
QIcon rowSymbol(const std::string& name) {
    if (name.empty() || !QFontDatabase::families().contains(QString::fromLatin1(Symbols::family))) return {};
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont font(QString::fromLatin1(Symbols::family));
        font.setPixelSize(size);
        p.setFont(font);
        p.setPen(QColor(242, 242, 247));
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, Symbols::glyph(name.c_str()));
        icon.addPixmap(pm);
    }
    return icon;
}

std::string keyOf(const MenuItem& item) {
    return item.action + "|" + item.payload;
}

// Outside names: QMenu reads "&" as the mark of a mnemonic.
QString plain(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

TrayIcon::TrayIcon(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), menu_(std::make_unique<QMenu>()) {
    fill(menu_.get(), menu::build(hooks_.state ? hooks_.state() : MenuState{}), false);
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayIcon::refresh);
    QAction* quit = actions_.at("quit|");
    // The action's own key never fires: Qt matches an action's shortcut only through a window
    // that shows it, and the tray's menu is in none. The open menu takes the key itself.
    auto* quitKey = new QShortcut(quit->shortcut(), menu_.get());
    connect(quitKey, &QShortcut::activated, quit, &QAction::trigger);

    // The panel's settings button opens the same menu at the pointer: without a tray host it is
    // the one way to the menu.
    connect(&PanelSlots::instance(), &PanelSlots::menuRequested, this,
            [this] { menu_->popup(QCursor::pos()); });

    icon_ = new QSystemTrayIcon(statusSymbol(), this);
    icon_->setToolTip(QStringLiteral("Tulo"));
    icon_->setContextMenu(menu_.get());
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::visible() const {
    return icon_ != nullptr && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

QAction* TrayIcon::add(QMenu* into, const MenuItem& item, bool liveTitles) {
    if (item.kind == MenuItem::Kind::separator) return into->addSeparator();
    const QString title = liveTitles ? plain(item.title) : QString::fromStdString(item.title);
    if (item.kind == MenuItem::Kind::submenu) {
        QMenu* sub = into->addMenu(title);
        const bool live =
            item.title == "Resume a desk" || item.title == "Crew" || item.title == "Run a recipe";
        if (live) live_[item.title] = sub;
        fill(sub, item.children, live);
        return sub->menuAction();
    }
    QAction* action = into->addAction(title);
    action->setEnabled(item.enabled);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    if (!item.key.empty()) {
        const QString key = QString::fromStdString(item.key);
        action->setShortcut(QKeySequence(item.commandKey ? QStringLiteral("Ctrl+") + key
                                                         : QStringLiteral("Ctrl+Alt+") + key));
    }
    if (!item.symbol.empty()) action->setIcon(rowSymbol(item.symbol));
    if (item.action == "quit") {
        action->setObjectName(QStringLiteral("quit"));
        connect(action, &QAction::triggered, this, &TrayIcon::quitRequested);
    } else if (!item.action.empty()) {
        // A copy of the row as it was drawn: a recipe's place, a desk's id.
        connect(action, &QAction::triggered, this, [this, item] {
            if (hooks_.run) hooks_.run(item);
        });
    }
    if (!liveTitles && !item.action.empty()) actions_[keyOf(item)] = action;
    return action;
}

void TrayIcon::fill(QMenu* into, const std::vector<MenuItem>& items, bool liveTitles) {
    for (const MenuItem& item : items)
        add(into, item, liveTitles);
}

void TrayIcon::refresh() {
    if (!hooks_.state) return;
    const std::vector<MenuItem> model = menu::build(hooks_.state());
    std::function<void(const std::vector<MenuItem>&)> walk = [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (item.kind == MenuItem::Kind::submenu) {
                if (auto live = live_.find(item.title); live != live_.end()) {
                    live->second->clear();
                    fill(live->second, item.children, true);
                } else {
                    walk(item.children);
                }
                continue;
            }
            if (item.kind != MenuItem::Kind::action || item.action.empty()) continue;
            if (auto it = actions_.find(keyOf(item)); it != actions_.end()) {
                it->second->setChecked(item.checked);
                it->second->setText(QString::fromStdString(item.title));
            }
        }
    };
    walk(model);
}
