#pragma once
// The tray menu's live side in the running app: what it shows on opening (settings, the stored
// back-end choice, open at login, focus, crews and desks) and its actions on the real services.
#include "app/LoginItem.h"
#include "app/MenuActions.h"
#include "app/MenuModel.h"

#include <QObject>
#include <functional>
#include <memory>

class Hub;
namespace base {
class Defaults;
class Scheduler;
} // namespace base
namespace services {
struct Neighbours;
}

class ShellMenu : public QObject {
    Q_OBJECT
public:
    // `showFit` shows the fit card ("Adjust fit…").
    ShellMenu(Hub& hub, const services::Neighbours& neighbours, base::Scheduler& scheduler,
              base::Defaults& defaults, std::function<void()> showFit = {}, QObject* parent = nullptr);
    ~ShellMenu() override;

    MenuState state() const;
    void run(const MenuItem& item);

private:
    Hub& hub_;
    const services::Neighbours& neighbours_;
    base::Defaults& defaults_;
    LoginItem login_;
    std::unique_ptr<MenuActions> actions_;
};
