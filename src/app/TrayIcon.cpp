#include "app/TrayIcon.h"

#include "shell/style/Symbols.h"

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
} // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
    QAction* quit = menu_->addAction(QStringLiteral("Quit Tulo"));
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
    // The action's own key never fires: Qt matches an action's shortcut only through a window
    // that shows it, and the tray's menu is in none. The open menu takes the key itself.
    auto* quitKey = new QShortcut(quit->shortcut(), menu_.get());
    connect(quitKey, &QShortcut::activated, quit, &QAction::trigger);

    icon_ = new QSystemTrayIcon(statusSymbol(), this);
    icon_->setToolTip(QStringLiteral("Tulo"));
    icon_->setContextMenu(menu_.get());
    icon_->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::visible() const {
    return icon_ != nullptr && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}
