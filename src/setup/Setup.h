#pragma once
// The permissions walkthrough: the state of each permission as the desktop reports it, the
// requests that ask for them, the few flags that remember what was asked, and the window that
// lists them (made on first show and kept). While the window shows, the states are looked at
// again every second, so a permission granted elsewhere shows up in its row within about a
// second. The states are never stored; only the flags below are. Main thread only.
#include "platform/PermissionProbe.h"
#include "setup/SetupRules.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Hub;
namespace base {
class Defaults;
class Scheduler;
} // namespace base
namespace services {
class Context;
}

namespace setup {

class Setup : public QObject {
    Q_OBJECT

public:
    static constexpr const char* doneKey = "tulo.setup.done";
    static constexpr const char* askedScreenKey = "tulo.setup.askedScreen";
    static constexpr const char* screenFlippedKey = "tulo.setup.screenFlipped";
    static constexpr const char* askedAppsKey = "tulo.setup.askedApps";
    static constexpr const char* askedFoldersKey = "tulo.setup.askedFolders";
    static constexpr double refreshEvery = 1.0;

    // The walkthrough's window as the model drives it.
    class Window {
    public:
        virtual ~Window() = default;
        // Shows it centred (the first time), in front, with the keyboard.
        virtual void present() = 0;
        virtual void close() = 0;
        virtual bool visible() const = 0;
    };

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        platform::PermissionProbe& probe;
        Hub& hub;
        services::Context& context;
        // Makes the window over this model; called once, on the first show.
        std::function<std::unique_ptr<Window>(Setup&)> makeWindow;
        // The absolute path of an installed program by name, when there is one.
        std::function<std::optional<std::string>(const std::string&)> findProgram;
        // Starts a program (absolute path first) with its arguments, detached; false when it
        // would not start.
        std::function<bool(const std::vector<std::string>&)> start;
        // Starts this program again a second after it quit, and quits it.
        std::function<void()> relaunch;
    };

    explicit Setup(Deps deps, QObject* parent = nullptr);
    ~Setup() override;

    // Empty until the first refresh; every refresh replaces it whole.
    const States& states() const { return states_; }
    // The state a row shows: missing when the map has none.
    State state(Perm perm) const;
    bool needsReopen() const { return needsReopen_; }
    bool allDone() const { return setup::allDone(states_); }
    // The how-to line under the rows, when a refused permission has no settings page here.
    const std::string& howTo() const { return howTo_; }
    Window* window() const { return window_.get(); }
    bool timerRunning() const;

    // Opens the window unless the walkthrough was finished before or nothing is left to ask;
    // decided on a fresh look at the desktop.
    void showIfNeeded();
    // Opens the window whatever the permissions are and (re)starts the refresh timer.
    void show();
    // Recomputes needsReopen and the states from what the desktop last said.
    void refresh();
    // Asks for one permission, or opens its settings when it is refused.
    void allow(Perm perm);
    // The window's "Allow everything".
    void allowAll();
    // Marks the walkthrough done and closes the window.
    void finish();
    // Starts the app again so a newly granted screen permission takes effect.
    void reopen();
    // Opens the permission's page in the desktop's settings, else shows its how-to line.
    void openSettings(Perm perm);

signals:
    void statesChanged();
    void needsReopenChanged();
    void howToChanged();

private:
    void tick();
    void stopTimer();
    void askAccessibility();
    void setHowTo(std::string line);
    bool flag(const char* key) const;
    void setFlag(const char* key, bool on);

    Deps d_;
    States states_;
    bool needsReopen_ = false;
    std::string howTo_;
    std::optional<Perm> howToFor_;
    std::unique_ptr<Window> window_;
    std::uint64_t timer_ = 0;
};

} // namespace setup
