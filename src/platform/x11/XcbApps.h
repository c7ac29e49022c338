#pragma once
// Running apps on X11 through a connection of our own: the root window's _NET_ACTIVE_WINDOW
// property changes tell of each activation; a window's WM_CLASS goes through the identity table
// and the desktop entries of the XDG application folders (indexed once, cached by class); its
// name and icon come from the entry, else the class and _NET_WM_ICON (at most 1 MiB).
#include "platform/Apps.h"

#include <QObject>
#include <initializer_list>
#include <map>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace platform {

class XcbApps final : public QObject, public Apps {
    Q_OBJECT
public:
    // `ownWindow` says which windows are the app's own; `ownBundleID` is what they report.
    XcbApps(IdentityTable table, std::function<bool(std::uint32_t)> ownWindow, std::string ownBundleID,
            QObject* parent = nullptr);
    ~XcbApps() override;

    std::optional<RunningApp> frontmost() override;
    void setActivationHandler(std::function<void(const RunningApp&)> handler) override {
        handler_ = std::move(handler);
    }
    bool isRunning(const std::string& bundleID) override;
    std::vector<std::string> windowTitles(const std::string& bundleID) override;
    std::optional<DesktopEntry> entry(const std::string& bundleID) override;
    bool activate(const std::string& bundleID) override;
    std::vector<ListedApp> runningApps() override;
    std::vector<AppWindow> windows(const std::string& bundleID) override;
    bool installed(const std::string& bundleID) override;
    bool launch(const std::string& bundleID, const std::vector<std::string>& urls) override;
    void hide(const ListedApp& app) override;
    void unhide(const std::string& bundleID) override;
    bool place(std::uint32_t window, const geo::Rect& frame) override;
    std::vector<DesktopEntry> installedEntries() override { return entries(); }

    // The window manager's active window now (0 when none), and the request a pager sends to
    // bring one to the front (window managers honour it without a user time).
    std::uint32_t activeWindow();
    void requestActivate(std::uint32_t window);

    // Who a window class belongs to, resolved once per class over the entries indexed once.
    const Identity& identityOf(const std::string& wmClass);

    // X round trips made so far (for the benchmark's budget).
    int roundTrips() const { return roundTrips_; }

private:
    struct Known {
        Identity identity;
        std::optional<QImage> icon;
        bool iconRead = false;
    };
    void readEvents();
    std::optional<RunningApp> describe(std::uint32_t window);
    std::string windowClass(std::uint32_t window);
    std::vector<std::uint32_t> clients();
    const std::vector<DesktopEntry>& entries();
    std::uint32_t atom(const char* name);
    // The window-manager atoms the desk calls need, interned together on first use.
    struct Atoms;
    const Atoms& atoms();
    void clientMessage(std::uint32_t window, std::uint32_t type, std::initializer_list<std::uint32_t> data);
    std::optional<DesktopEntry> launchable(const std::string& bundleID);

    IdentityTable table_;
    std::function<bool(std::uint32_t)> ownWindow_;
    std::string ownBundleID_;
    xcb_connection_t* c_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t activeAtom_ = 0, classAtom_ = 0, pidAtom_ = 0, nameAtom_ = 0, utf8Atom_ = 0, iconAtom_ = 0,
                  clientsAtom_ = 0;
    std::uint32_t lastActive_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const RunningApp&)> handler_;
    std::optional<std::vector<DesktopEntry>> entries_;
    std::map<std::string, Known> known_;
    std::unique_ptr<Atoms> atoms_;
    int roundTrips_ = 0;
};

// The desktop entries of the XDG application folders (subfolders give ids joined with "-").
std::vector<DesktopEntry> indexDesktopEntries(const std::string& locale);

} // namespace platform
