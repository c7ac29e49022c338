#pragma once
// The island's window: frameless, transparent, above normal windows on every workspace, never
// taking the keyboard focus, and free to cover the top bar. It is not resized per animation
// frame; its input region is set to the island's body so clicks elsewhere pass through.
#include <QQuickView>

class IslandPanel : public QQuickView {
    Q_OBJECT
public:
    IslandPanel(QQmlEngine* engine, QWindow* parent = nullptr);
};
