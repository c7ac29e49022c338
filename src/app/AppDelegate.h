#pragma once
// Start-up: the order in which the island, the services, the status item and the screen
// observer come up, the start-up sweep and the greeting. Created once by the entry point.
#include "base/Scheduler.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Engine;
class HotKeyCenter;
class RecipeEscape;
class Hub;
class Router;
class TrayIcon;
struct MenuItem;
struct MenuState;
struct Workspace;
namespace base {
class Defaults;
}
namespace platform {
class GlobalKeys;
}
namespace services {
struct Neighbours;
}

class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Hub& hub;
        Engine& engine;
        const services::Neighbours& neighbours;
        base::Scheduler& scheduler;
        const base::Defaults& defaults;
        // The store's desk of that name; none in tests without a store.
        std::function<std::optional<Workspace>(const std::string& name)> deskNamed = {};
        // The desktop's global keys; none: no hot keys (tests of start-up alone).
        platform::GlobalKeys* globalKeys = nullptr;
        // What the tray menu shows when it opens, and what its rows do.
        std::function<MenuState()> menuState = {};
        std::function<void(const MenuItem&)> menuAction = {};
    };

    static constexpr double sweepDelay = 0.5;
    static constexpr double greetingDelay = 2.1;
    static constexpr double walkthroughDelay = 1.5;

    explicit AppDelegate(Parts parts, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; runs once. Without `statusItem` no tray icon is made (tests that
    // run without widgets).
    void applicationDidFinishLaunching(bool statusItem = true);
    TrayIcon* statusItem() const { return tray_.get(); }
    HotKeyCenter* hotKeys() const { return hotKeys_.get(); }
    RecipeEscape* recipeEscape() const { return escape_.get(); }
    // A `tulo://` address from the desktop or a second launch, as raw text: a parsed QUrl has
    // lower-cased its host, and routes are compared as written.
    void openLink(const QString& raw);
    void openURL(const QUrl& url) { openLink(url.toString(QUrl::FullyEncoded)); }
    // A second launch without an address: the person expects to see the app.
    void launchedAgain();
    // A link too long to be read was refused.
    void linkTooLong();

signals:
    void quitRequested();

private:
    Parts p_;
    std::unique_ptr<TrayIcon> tray_;
    base::Timer sweep_;
    base::Timer greeting_;
    base::Timer walkthrough_;
    bool launched_ = false;
    std::unique_ptr<Router> router_;
    std::unique_ptr<HotKeyCenter> hotKeys_;
    std::unique_ptr<RecipeEscape> escape_; // after the keys: lets go of Escape before they go

    void registerHotKeys();
    void observeScreens();
    void hello();
};
