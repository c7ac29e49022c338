#pragma once
// What each row of the tray menu does when chosen. Rows that open a prompt, a window or the
// island, or run a recipe or resume a desk, act 0.25 s after the choice (`later`), once the menu
// has gone; switches, choices, mute, focus, quit and the rest act at once. A recipe's or desk's
// data is taken at the choice.
#include "app/MenuModel.h"
#include "base/Scheduler.h"

#include <functional>
#include <optional>
#include <string>

class Hub;
struct Workspace;
namespace base {
class Defaults;
}
namespace services {
struct Neighbours;
}

class MenuActions {
public:
    static constexpr double laterDelay = 0.25;
    static constexpr const char* explainWithKey = "tulo.explainWith";

    struct Deps {
        Hub& hub;
        const services::Neighbours& neighbours;
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        // Whether the keychain holds a text for the account; `answer` runs on the main thread,
        // with false when the keychain does not answer.
        std::function<void(const std::string& account, std::function<void(bool)> answer)> hasSecret;
        std::function<std::optional<std::string>()> pasteboardText;
        std::function<void(const std::string&)> copyText;
        // Open at login: whether it is on, and a change that tells whether it worked.
        std::function<bool()> loginOn;
        std::function<bool(bool on)> setLogin;
        std::function<std::string()> installLine;
        std::function<void()> showPermissions;
        std::function<void()> checkUpdates;
        std::function<void()> openStudio;
        std::function<void()> showFit;
        std::function<void()> quit;
        std::function<std::optional<Workspace>(const std::string& id)> deskById;
    };

    explicit MenuActions(Deps deps);
    void run(const MenuItem& item);

private:
    Deps d_;
    void later(std::function<void()> action);
    void flipToggle(const MenuItem& item);
    void setBrain(const std::string& id);
    void pasteSetup();
    void toggleLogin();
};
