#pragma once
// The running apps as the desktop shows them: which one is active (followed by events, never
// polled), who each is (an identifier, a localized name, an icon, a kind), and whether one has a
// window. Main thread only.
#include "platform/AppIdentity.h"
#include "platform/Geo.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RunningApp {
    std::string bundleID; // "" when the desktop does not know the app
    std::string name;
    std::optional<QImage> icon;
    AppKind kind = AppKind::other;
    std::string title; // the active window's title, at most 512 bytes
};

// One top-level window the window manager manages.
struct AppWindow {
    std::uint32_t id = 0;
    // The outer frame (decorations included) in points, origin at the top left of the primary
    // screen, y down; none when it could not be read.
    std::optional<geo::Rect> frame;
    std::string title;      // at most 512 bytes
    bool minimised = false; // iconified
    bool normal = true;     // an ordinary window the task bar lists (not a panel, dock or splash)
    bool operator==(const AppWindow&) const = default;
};

// A running app as the task bar groups it: its windows by identity, never by process.
struct ListedApp {
    std::string bundleID; // "" when the desktop does not know the app
    std::string name;
    AppKind kind = AppKind::other;
    bool regular = false; // it has a normal window
    bool hidden = false;  // this desktop hides windows, never apps: always false here
    std::vector<AppWindow> windows;
};

class Apps {
public:
    virtual ~Apps() = default;
    // The app of the active window, when there is one.
    virtual std::optional<RunningApp> frontmost() = 0;
    // Called on the main thread each time another window becomes active (the app's own too:
    // they report the app's own identifier).
    virtual void setActivationHandler(std::function<void(const RunningApp&)> handler) = 0;
    // Whether the app has a window the window manager manages.
    virtual bool isRunning(const std::string& bundleID) = 0;
    // Titles of the app's windows, the active one first.
    virtual std::vector<std::string> windowTitles(const std::string& bundleID) = 0;
    // The desktop entry that starts the app, when one is installed.
    virtual std::optional<DesktopEntry> entry(const std::string& bundleID) = 0;
    // Asks the window manager to bring the app's window to the front; false when the app has no
    // managed window (nothing is started).
    virtual bool activate(const std::string& bundleID) {
        (void)bundleID;
        return false;
    }

    // The running apps in the order the window manager lists their first windows, the app's
    // own included.
    virtual std::vector<ListedApp> runningApps() { return {}; }
    // The app's windows in the window manager's order (empty when none or unreadable).
    virtual std::vector<AppWindow> windows(const std::string& bundleID) {
        (void)bundleID;
        return {};
    }
    // Whether a launch could start the app: an entry whose program is installed and that needs
    // no terminal.
    virtual bool installed(const std::string& bundleID) {
        (void)bundleID;
        return false;
    }
    // Starts the app from its entry with the addresses, detached, in the home folder; never
    // waits. False when it is not installed or would not start. Whether it takes the focus is the
    // window manager's choice.
    virtual bool launch(const std::string& bundleID, const std::vector<std::string>& urls = {}) {
        (void)bundleID;
        (void)urls;
        return false;
    }
    // Iconifies each of the app's normal windows (apps without an identifier too).
    virtual void hide(const ListedApp& app) { (void)app; }
    // Shows the app's iconified windows again without activating any.
    virtual void unhide(const std::string& bundleID) { (void)bundleID; }
    // Moves the window to the current desktop, out of maximised and full-screen states, to the
    // outer frame given as AppWindow::frame is; false when the window is gone.
    virtual bool place(std::uint32_t window, const geo::Rect& frame) {
        (void)window;
        (void)frame;
        return false;
    }
    // The installed desktop entries in the XDG lookup order.
    virtual std::vector<DesktopEntry> installedEntries() { return {}; }
};

} // namespace platform
