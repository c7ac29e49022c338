/*
 * Builds the tray menu as a tree of items from a `MenuState` and keeps no state of its own, so a
 * changed setting shows only in a newly built menu. `build` sets the order of the rows and calls
 * one helper for each submenu. An item holds no code: it carries an action name and, where several
 * rows share one, a payload or tag, which `MenuActions::run` reads back. The tables at the top
 * serve both sides, drawing the rows here and, for the switches, finding the setting to flip
 * there.
 */
#include "app/MenuModel.h"

#include "shell/Recipe.h"

namespace menu {

// Each id is what `MenuActions::setBrain` stores and what `brainItems` compares with the stored
// text. Renaming one would leave an earlier choice without a check mark, and "key" also has a
// branch of its own there.
const std::vector<Row> brains = {
    {"Best available", "auto"},
    {"Claude Code (your Claude plan)", "claude"},
    {"Codex (your ChatGPT plan)", "codex"},
    {"Claude API key", "key"},
    {"Apple, on this Mac", "apple"},
};

// The ids go into `config.placement` unchanged, so they must stay the same as the values already
// saved.
const std::vector<Row> placements = {
    {"Automatic", "auto"},
    {"Over the notch", "center"},
    {"Fill the Dynamic Island", "island"},
    {"Below the Dynamic Island", "below"},
    {"Beside it", "right"},
};

// The position in this table is the row's payload, and `flipToggle` reads the same table with it.
// A row can be added or moved here without changing either side.
const std::vector<Switch> switches = {
    {"Dictation with Fn", &TuloConfig::dictation},
    {"Smart mode (Tulo guesses the next step)", &TuloConfig::intelligent},
    {"Tidy dictation with Apple's on-device model", &TuloConfig::aiPolish},
    {"Sharper dictation (ElevenLabs)", &TuloConfig::cloudDictation},
    {"Your AIs row", &TuloConfig::agents},
    {"Now playing in the notch", &TuloConfig::music},
    {"Lyrics under the notch", &TuloConfig::lyrics},
    {"Music bars follow the real sound", &TuloConfig::liveAudio},
    {"Open on hover", &TuloConfig::hoverOpens},
    {"Answer what I copy", &TuloConfig::decode},
    {"Show new downloads and screenshots", &TuloConfig::arrivals},
    {"Suggestions", &TuloConfig::suggestions},
    {"Hide other apps when a desk resumes", &TuloConfig::hideOthersOnRestore},
    {"Tulo's eyes in the notch", &TuloConfig::buddy},
};

namespace {

MenuItem item(std::string title, std::string action, std::string key = {}) {
    MenuItem m;
    m.title = std::move(title);
    m.action = std::move(action);
    m.key = std::move(key);
    return m;
}

MenuItem submenu(std::string title, std::vector<MenuItem> children) {
    MenuItem m;
    m.kind = MenuItem::Kind::submenu;
    m.title = std::move(title);
    m.children = std::move(children);
    return m;
}

MenuItem checkItem(std::string title, std::string action, std::string payload, bool checked) {
    MenuItem m = item(std::move(title), std::move(action));
    m.payload = std::move(payload);
    m.checkable = true;
    m.checked = checked;
    return m;
}

std::vector<MenuItem> brainItems(const MenuState& s) {
    // With nothing stored the "auto" row is checked. A stored id that is not in the table leaves
    // every row unchecked.
    const std::string chosen = s.explainWith.value_or("auto");
    std::vector<MenuItem> out;
    for (const Row& r : brains)
        out.push_back(checkItem(r.title, "setBrain", r.id, chosen == r.id));
    out.push_back(MenuItem::separator());
    // Opens the prompt whether or not a key is stored, so this is the way to replace one; the
    // "key" row above asks only when there is none.
    out.push_back(item("Use a Claude API key…", "brainKey"));
    return out;
}

std::vector<MenuItem> placementItems(const MenuState& s) {
    std::vector<MenuItem> out;
    for (const Row& r : placements)
        out.push_back(checkItem(r.title, "setPlacement", r.id, s.config.placement == r.id));
    out.push_back(MenuItem::separator());
    out.push_back(item("Adjust fit to my Dynamic Island…", "adjustFit"));
    return out;
}

std::vector<MenuItem> switchItems(const MenuState& s) {
    std::vector<MenuItem> out;
    for (std::size_t i = 0; i < switches.size(); ++i) {
        // `.*` binds more loosely than `[]` and `.`, so this reads the config member that
        // `switches[i].field` points to. The first row gets payload "0".
        MenuItem m =
            checkItem(switches[i].title, "flipToggle", std::to_string(i), s.config.*switches[i].field);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<MenuItem> recipeItems(const MenuState& s) {
    std::vector<MenuItem> out;
    const auto& recipes = s.config.recipes;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        // The first four recipes carry the keys "1" to "4"; from the fifth on the key is empty.
        MenuItem m = item(recipes[i].name, "runRecipe", i < 4 ? std::to_string(i + 1) : std::string());
        m.symbol = recipes[i].symbol;
        // The tag is the index from 0, one less than the key. `MenuActions::run` applies it to the
        // config's list at the time of the choice, after a range check.
        m.tag = static_cast<int>(i);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<MenuItem> crewItems(const MenuState& s) {
    std::vector<MenuItem> out;
    out.push_back(item("Make a crew…", "crewCreate"));
    out.push_back(item("Join a crew…", "crewJoin"));
    for (const std::string& code : s.crewCodes) {
        // The code stands in as the title until a board with that code is found; the first match
        // wins.
        std::string title = code;
        for (const MenuState::Board& b : s.boards)
            if (b.code == code) {
                title = b.title;
                break;
            }
        out.push_back(MenuItem::separator());
        // A heading, not a choice: it is disabled, and its empty action matches nothing in
        // `MenuActions::run`.
        MenuItem head = item(title + " · " + code, "");
        head.enabled = false;
        out.push_back(std::move(head));
        MenuItem invite = item("Copy invite", "crewInvite");
        // All crews share the same two actions, so the code in the payload tells them apart; an
        // empty one would be ignored when chosen.
        invite.payload = code;
        out.push_back(std::move(invite));
        MenuItem leave = item("Leave", "crewLeave");
        leave.payload = code;
        out.push_back(std::move(leave));
    }
    // Depends on the name alone, so the row can appear even when there are no crews.
    if (s.crewName) {
        out.push_back(MenuItem::separator());
        out.push_back(item("Your name on the leaderboard…", "crewName"));
    }
    return out;
}

std::vector<MenuItem> deskItems(const MenuState& s) {
    std::vector<MenuItem> out;
    // Without this disabled row the submenu would be empty.
    if (s.desks.empty()) {
        MenuItem none = item("No desks yet (⌃⌥Z freezes one)", "");
        none.enabled = false;
        out.push_back(std::move(none));
    }
    for (const MenuState::Desk& d : s.desks) {
        MenuItem m = item(d.name, "resumeDesk");
        m.payload = d.id;
        out.push_back(std::move(m));
    }
    return out;
}

} // namespace

std::vector<MenuItem> build(const MenuState& s) {
    std::vector<MenuItem> out;
    out.push_back(item("Open Tulo", "openIsland", "Space"));
    out.push_back(item("Change your buddy…", "renameBuddy"));
    out.push_back(item("Permissions…", "permissions"));
    out.push_back(item("Dictate (or hold Fn)", "dictate", "J"));
    out.push_back(item("Ask an AI about this", "ask", "A"));
    out.push_back(item("Explain something on screen", "explain", "E"));
    out.push_back(submenu("Explain with", brainItems(s)));
    out.push_back(item("Capture this", "capture", "C"));
    out.push_back(item("Recently copied", "clips", "P"));
    out.push_back(item("Freeze this desk…", "freeze", "Z"));
    out.push_back(submenu("Resume a desk", deskItems(s)));
    out.push_back(submenu("Crew", crewItems(s)));
    out.push_back(submenu("Run a recipe", recipeItems(s)));
    out.push_back(MenuItem::separator());
    // Only the title follows the state. The action is the same for both, and `MenuActions::run`
    // decides again whether to start or stop.
    out.push_back(item(s.focusRunning ? "Stop focus" : "Start focus", "startFocus", "F"));
    out.push_back(item("Mute mic everywhere", "toggleMute", "X"));
    out.push_back(MenuItem::separator());
    out.push_back(submenu("Where Tulo sits", placementItems(s)));
    out.push_back(submenu("Settings", switchItems(s)));
    out.push_back(item("ElevenLabs key for dictation…", "setScribeKey"));
    out.push_back(item("Open Tulo Studio…", "openStudio"));
    out.push_back(item("Paste setup from Studio", "pasteSetup"));
    // Made with `item` rather than `checkItem`, as it has no payload: `toggleLogin` asks for the
    // state itself.
    MenuItem login = item("Open at login", "toggleLogin");
    login.checkable = true;
    login.checked = s.openAtLogin;
    out.push_back(std::move(login));
    out.push_back(item("Install the tulo command…", "copyHelper"));
    out.push_back(item("Check for updates…", "checkUpdates"));
    out.push_back(MenuItem::separator());
    MenuItem quit = item("Quit Tulo", "quit", "Q");
    // Only this row sets `commandKey`; the other rows with a key leave it at its default.
    quit.commandKey = true;
    out.push_back(std::move(quit));
    return out;
}

// Searches depth first in menu order and returns the first match. An empty payload matches any, so
// "crewLeave" with none finds the first crew's row. The result points into `items` and is valid
// only while that vector and its children stay unchanged.
const MenuItem* find(const std::vector<MenuItem>& items, const std::string& action,
                     const std::string& payload) {
    for (const MenuItem& m : items) {
        // A submenu or separator is not itself a match, but its children are still searched below.
        if (m.kind == MenuItem::Kind::action && m.action == action &&
            (payload.empty() || m.payload == payload))
            return &m;
        if (const MenuItem* inner = find(m.children, action, payload)) return inner;
    }
    return nullptr;
}

} // namespace menu
