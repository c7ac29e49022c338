/*
 * Carries out a chosen menu row, picked by the item's `action` text; `payload` or `tag` says which
 * crew, desk, switch or recipe is meant. `run` first looks in a table of delayed rows and then
 * goes through the rows that need a test or a value of their own. The action names must match
 * those given out in `MenuModel.cpp`, as a name known to neither part does nothing. The functions
 * in `Deps` may be empty and are tested before they are called.
 */
#include "app/MenuActions.h"

#include "base/Defaults.h"
#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "shell/Recipe.h"
#include "shell/Workspace.h"
#include "shell/style/Look.h"

#include <map>

MenuActions::MenuActions(Deps deps) : d_(std::move(deps)) {}

void MenuActions::later(std::function<void()> action) {
    d_.scheduler.after(laterDelay, std::move(action));
}

void MenuActions::run(const MenuItem& item) {
    // Plain pointers, because delayed actions use them after `run` has returned; the hub and the
    // neighbours must outlive the delay.
    Hub* hub = &d_.hub;
    const services::Neighbours* n = &d_.neighbours;
    const std::string& a = item.action;
    // The rows without logic of their own: the later ones, then the ones at once.
    static const std::map<std::string, std::function<void(Hub*, const services::Neighbours*)>> laterRows = {
        {"openIsland", [](Hub* h, const services::Neighbours*) { h->open(true); }},
        {"renameBuddy", [](Hub*, const services::Neighbours* n) { n->buddy.namePrompt(false); }},
        {"dictate", [](Hub*, const services::Neighbours* n) { n->dictation.toggleHandsFree(); }},
        {"ask", [](Hub*, const services::Neighbours* n) { n->agents.askAboutFront(); }},
        {"explain", [](Hub*, const services::Neighbours* n) { n->explainer.start(); }},
        {"brainKey", [](Hub*, const services::Neighbours* n) { n->claude.keyPrompt(); }},
        {"capture", [](Hub*, const services::Neighbours* n) { n->capture.captureNow(); }},
        {"clips", [](Hub* h, const services::Neighbours*) { h->open(true, Tab::tray); }},
        {"freeze", [](Hub*, const services::Neighbours* n) { n->desks.freezePrompt(); }},
        {"crewCreate", [](Hub*, const services::Neighbours* n) { n->crew.create(); }},
        {"crewJoin", [](Hub*, const services::Neighbours* n) { n->crew.join(std::nullopt); }},
        {"crewName", [](Hub*, const services::Neighbours* n) { n->crew.rename(); }},
        {"setScribeKey", [](Hub*, const services::Neighbours* n) { n->dictation.setKeyPrompt(); }},
    };
    if (auto it = laterRows.find(a); it != laterRows.end()) {
        // The table is static and shared by all instances, so its rows capture nothing and get
        // this instance's hub and neighbours here. The row is copied into the queued action.
        later([run = it->second, hub, n] { run(hub, n); });
        return;
    }
    if (a == "permissions") {
        if (d_.showPermissions) later(d_.showPermissions);
    } else if (a == "adjustFit") {
        if (d_.showFit) later(d_.showFit);
    } else if (a == "crewLeave") {
        if (!item.payload.empty()) n->crew.leave(item.payload);
    } else if (a == "crewInvite") {
        // Returns before the notice, which would otherwise announce an invite that was not copied.
        if (item.payload.empty()) return;
        n->crew.copyInvite(item.payload);
        hub->say("Invite copied", "Paste it to a friend.", "person.badge.plus");
    } else if (a == "toggleMute") {
        n->onAir.toggleMute();
    } else if (a == "openStudio") {
        if (d_.openStudio) d_.openStudio();
    } else if (a == "checkUpdates") {
        if (d_.checkUpdates) d_.checkUpdates();
    } else if (a == "quit") {
        if (d_.quit) d_.quit();
    } else if (a == "startFocus") {
        // The running state at the moment of the choice decides, not the label the menu was built
        // with.
        if (n->focus.running())
            n->focus.end();
        else
            n->focus.start(static_cast<int>(hub->config().focusMinutes), false);
    } else if (a == "flipToggle") {
        flipToggle(item);
    } else if (a == "setBrain") {
        if (!item.payload.empty()) setBrain(item.payload);
    } else if (a == "setPlacement") {
        if (item.payload.empty()) return;
        hub->update([placement = item.payload](TuloConfig& c) { c.placement = placement; });
    } else if (a == "runRecipe") {
        // The list as it is now decides, even if it changes before the recipe runs.
        later([n, recipes = hub->config().recipes, tag = item.tag] {
            // The sign is tested before the cast, which would turn a negative tag into a huge
            // index. With four recipes, tags 0 to 3 run and 4 does nothing.
            if (tag >= 0 && static_cast<std::size_t>(tag) < recipes.size()) n->recipes.run(recipes[tag]);
        });
    } else if (a == "resumeDesk") {
        if (item.payload.empty() || !d_.deskById) return;
        // The desk is looked up now and copied into the delayed action; an id that finds no desk
        // queues nothing.
        if (std::optional<Workspace> desk = d_.deskById(item.payload))
            later([n, desk = *desk] { n->desks.restore(desk, std::nullopt, false); });
    } else if (a == "pasteSetup") {
        pasteSetup();
    } else if (a == "toggleLogin") {
        toggleLogin();
    } else if (a == "copyHelper") {
        if (d_.copyText && d_.installLine) d_.copyText(d_.installLine());
        hub->say("Command copied", "Paste it in Terminal, then: tulo run <your command>", "terminal",
                 std::nullopt, 6);
    }
}

void MenuActions::flipToggle(const MenuItem& item) {
    std::size_t index = 0;
    try {
        // The payload is the row's index in `menu::switches` as text: "3" means `cloudDictation`.
        // Empty or non-numeric text throws and is ignored; "-1" wraps to a huge number, which the
        // bounds test below stops.
        index = std::stoul(item.payload);
    } catch (...) {
        return;
    }
    if (index >= menu::switches.size()) return;
    Hub* hub = &d_.hub;
    bool TuloConfig::*field = menu::switches[index].field;
    // Compared by field and not by index, so the table can be reordered without losing this case.
    if (field == &TuloConfig::cloudDictation) {
        // Without a stored key the prompt decides, in both directions.
        const services::Neighbours* n = &d_.neighbours;
        // The answer may come after this method has returned, so it captures pointers by value and
        // no local by reference. It flips the value found when it arrives, not the one at the
        // click.
        auto answer = [hub, n](bool hasKey) {
            if (hasKey)
                hub->update([](TuloConfig& c) { c.cloudDictation = !c.cloudDictation; });
            else
                n->dictation.setKeyPrompt();
        };
        // With no way to ask, the answer is "no key", which opens the prompt.
        if (d_.hasSecret)
            d_.hasSecret("elevenlabs", answer);
        else
            answer(false);
        // Going on would flip the switch a second time and undo the change.
        return;
    }
    // Screen capture needs no permission here, so the music bars simply flip.
    hub->update([field](TuloConfig& c) { c.*field = !(c.*field); });
}

void MenuActions::setBrain(const std::string& id) {
    // Other ids are stored as they are and need no check. "key" is stored only once a key is known
    // to exist; until then the earlier choice stays and the key prompt opens.
    if (id != "key") {
        d_.defaults.setText(explainWithKey, id);
        return;
    }
    base::Defaults* defaults = &d_.defaults;
    const services::Neighbours* n = &d_.neighbours;
    // Captures `this` for `later`, so this object must still exist when the answer comes.
    auto answer = [this, defaults, n](bool hasKey) {
        if (hasKey)
            defaults->setText(explainWithKey, "key");
        else
            later([n] { n->claude.keyPrompt(); });
    };
    if (d_.hasSecret)
        d_.hasSecret("anthropic", answer);
    else
        answer(false);
}

void MenuActions::pasteSetup() {
    Hub* hub = &d_.hub;
    const std::optional<std::string> text = d_.pasteboardText ? d_.pasteboardText() : std::nullopt;
    // No clipboard function, no text and text that is not a setup code all end in the same notice,
    // with the settings untouched.
    std::optional<TuloConfig> record = text ? TuloConfig::fromSetupCode(*text) : std::nullopt;
    if (!record) {
        hub->say("No setup on the clipboard", "In Studio, press Copy setup, then try again.",
                 "doc.on.clipboard");
        return;
    }
    // The user's own paste: no question asked.
    hub->apply(*record);
    hub->feel(Mood::happy, 3);
    later([hub] { hub->open(true); });
}

void MenuActions::toggleLogin() {
    // Asks for the present state rather than using the menu's check mark. A missing `loginOn`
    // counts as off, so the change asked for is to turn it on.
    const bool on = d_.loginOn && d_.loginOn();
    // A missing `setLogin` and a refused change both fall through to the notice.
    if (d_.setLogin && d_.setLogin(!on)) return;
    d_.hub.say("Couldn't change login item", "Move Tulo to Applications first (./build.sh install).",
               "exclamationmark.triangle", Look::red(), 5);
}
