#pragma once
// The desktop seen through a connection of our own to the X server: global mouse buttons, drags
// and motion (XInput2 raw events on the root window), the start of drags with data (owner changes
// of the XdndSelection selection, XFixes), the window tree, and the stacking and shapes of our
// always-on-top windows. Events are read on the main thread when the connection has data.
#include "platform/PointerMonitor.h"
#include "platform/WindowList.h"
#include "platform/WindowStack.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <xcb/xcb.h>

class QSocketNotifier;
struct _XCBKeySymbols; // xcb_key_symbols_t

namespace platform {

class XcbDesktop final : public QObject, public PointerMonitor, public WindowStack, public WindowList {
    Q_OBJECT
public:
    explicit XcbDesktop(QObject* parent = nullptr);
    ~XcbDesktop() override;

    // PointerMonitor
    bool available() const override { return xi2_; }
    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    void watchMotion(std::function<void()> moved) override;
    int dragChangeCount() const override { return dragCount_; }
    geo::Point location() const override;
    bool anyButtonDown() const override;

    // WindowStack
    void setLevel(WindowId window, int level) override;
    void setShape(WindowId window, const std::vector<PixelRect>& input, bool clip) override;
    bool compositing() const override;
    bool isOwnWindow(WindowId window) const override;

    // Called on the main thread when another window becomes the active one.
    void setActiveWindowHandler(std::function<void()> handler) { activeHandler_ = std::move(handler); }

    // Raw presses and releases of every keyboard's keys, whatever has the focus (watched, never
    // grabbed), by the key symbol of the keymap's first level. Keys are never logged.
    void setRawKeyHandler(std::function<void(std::uint32_t keysym, bool press)> handler);
    // The window manager's active window now (0 when none).
    std::uint32_t activeWindow() const;

    // WindowList
    std::optional<std::vector<WindowDescription>> onScreenWindows() const override;
    std::int64_t ownPid() const override;

private:
    void readEvents();
    void readQueuedSoon() const;
    void selectMotion();
    void restackIfCovered();
    void restack();
    unsigned atom(const char* name) const;

    xcb_connection_t* c_ = nullptr;
    unsigned root_ = 0;
    int screenNumber_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool xi2_ = false;
    unsigned char xiOpcode_ = 0;
    unsigned char xfixesEvent_ = 0;
    bool xfixes_ = false;
    bool shape_ = false;
    bool leftDown_ = false;
    bool restackQueued_ = false;
    unsigned xdndSelection_ = 0;
    Handlers handlers_;
    std::function<void()> moved_;
    bool motionSelected_ = false;
    bool selectedOnce_ = false;
    mutable xcb_generic_event_t* queued_ = nullptr; // read by a reply wait, not yet handled
    std::function<void()> activeHandler_;
    std::function<void(std::uint32_t, bool)> keyHandler_;
    bool keysSelected_ = false;
    _XCBKeySymbols* keySymbols_ = nullptr;
    unsigned activeAtom_ = 0;
    mutable unsigned compositorAtom_ = 0; // asked once: the island asks about the compositor every second
    unsigned lastActive_ = 0;
    int dragCount_ = 0;
    std::map<WindowId, int> levels_;
    // Resource ids of the app's own connections (Qt's and this one) share these bases.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ownIdRanges_;
};

} // namespace platform
