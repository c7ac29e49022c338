#pragma once
// The hooks between the island window and the hub for what the views do not handle: scrolls,
// pinches and the right mouse button. Installed as an event filter on the window.
#include <QObject>
#include <functional>

class QWindow;

class IslandHostingView : public QObject {
    Q_OBJECT
public:
    struct Scroll {
        double dx = 0;
        double fingerDown = 0; // positive when the fingers (or the wheel's top) move down
        bool ended = false;
        bool momentum = false; // the inertial tail after the fingers left
    };
    // Answers true when the scroll was used; it then goes no further.
    std::function<bool(const Scroll&)> onScroll;
    std::function<void(double magnification, bool ended)> onMagnify;
    // Answers true when it consumed a right mouse button press.
    std::function<bool()> onSecondary;
    // Any press in the window, before the views get it (they may grab it for a button).
    std::function<void()> onPress;
    // Whether the device with that system id scrolls naturally (its deltas reversed).
    std::function<bool(long long deviceId)> naturalScrolling;

    // Points one wheel notch is worth (a notch is 120 angle units).
    static constexpr double pointsPerNotch = 20;

    explicit IslandHostingView(QWindow* window);
    bool eventFilter(QObject* watched, QEvent* event) override;
};
