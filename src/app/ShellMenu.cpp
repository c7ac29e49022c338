/*
 * Connects the tray menu to the running program. The constructor hands `MenuActions` its callbacks
 * for secrets, clipboard, login item, setup, updates and Studio; `state` gathers what the menu
 * shows, and `run` passes a chosen row to those actions. Several callbacks capture `this`, so they
 * must not be called once this object is gone.
 */
#include "app/ShellMenu.h"

#include "base/Defaults.h"
#include "capture/Watch.h"
#include "island/Hub.h"
#include "island/Studio.h"
#include "island/services/Neighbours.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"
#include "shell/Secrets.h"
#include "shell/Store.h"
#include "shell/Workspace.h"

#include <QDesktopServices>
#include <QFuture>
#include <QUrl>

ShellMenu::ShellMenu(Hub& hub, const services::Neighbours& neighbours, base::Scheduler& scheduler,
                     base::Defaults& defaults, std::function<void()> showFit, QObject* parent)
    : QObject(parent), hub_(hub), neighbours_(neighbours), defaults_(defaults),
      login_(LoginItem::forThisProgram()) {
    // The entries are matched to `MenuActions::Deps` by position, so their order has to follow the
    // order of its fields.
    actions_ = std::make_unique<MenuActions>(MenuActions::Deps{
        hub,
        neighbours,
        scheduler,
        defaults,
        [this](const std::string& account, std::function<void(bool)> answer) {
            // No answer from the keychain counts as no key.
            Secrets::get(account).then(this, [answer = std::move(answer)](std::optional<std::string> value) {
                // A stored but empty value is answered as no key too.
                answer(value && !value->empty());
            });
        },
        [] { return Clipboard::pasteboard().text(); },
        [](const std::string& text) { Clipboard::copy(text); },
        [this] { return login_.on(); },
        [this](bool on) { return login_.set(on); },
        [] { return Watch::installLine(); },
        [this] { neighbours_.shell.showSetup(); },
        [this] { neighbours_.shell.checkForUpdates(); },
        [this] {
            Studio::open(hub_, defaults_, [](const std::string& url) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
            });
        },
        std::move(showFit),
        {},
        [](const std::string& id) { return Store::shared().workspace(id); }});
}

ShellMenu::~ShellMenu() = default;

// Each call reads everything afresh and returns a snapshot, so later changes need another call.
MenuState ShellMenu::state() const {
    MenuState s;
    s.config = hub_.config();
    s.explainWith = defaults_.text(MenuActions::explainWithKey);
    s.openAtLogin = login_.on();
    s.focusRunning = neighbours_.focus.running();
    s.crewCodes = neighbours_.crew.codes();
    // A crew without a board title gets no board but keeps its code: two codes with one title give
    // one board. The two lists must therefore be matched by code, not by index.
    for (const std::string& code : s.crewCodes)
        if (auto title = neighbours_.crew.boardTitle(code)) s.boards.push_back({code, *title});
    s.crewName = neighbours_.crew.name();
    for (const Workspace& w : Store::shared().workspaces())
        s.desks.push_back({w.id, w.name});
    return s;
}

void ShellMenu::run(const MenuItem& item) {
    actions_->run(item);
}
