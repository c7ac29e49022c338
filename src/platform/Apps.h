#pragma once
// The running apps as the desktop shows them: which one is active (followed by events, never
// polled), who each is (an identifier, a localized name, an icon, a kind), and whether one has a
// window. Main thread only.
#include "platform/AppIdentity.h"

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
};

} // namespace platform
