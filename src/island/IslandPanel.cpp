#include "island/IslandPanel.h"

#include <QSurfaceFormat>

IslandPanel::IslandPanel(QQmlEngine* engine, QWindow* parent) : QQuickView(engine, parent) {
    // Bypassing the window manager (override-redirect) puts the window on every workspace and
    // keeps it out of focus, task bars and window cycling; the stack order is ours to keep.
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
             Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    QSurfaceFormat f = format();
    f.setAlphaBufferSize(8);
    setFormat(f);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    setTitle(QStringLiteral("Tulo"));
    resize(300, 40);
}
