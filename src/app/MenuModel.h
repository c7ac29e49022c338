#pragma once
// The tray menu as data: every row's title, key hint, check, enabled state, action and payload,
// from the settings and the live state read when the menu opens. Pure: the tray renders it.
#include "shell/TuloConfig.h"

#include <optional>
#include <string>
#include <vector>

struct MenuItem {
    enum class Kind { action, separator, submenu };
    Kind kind = Kind::action;
    std::string title;
    // The key of a Ctrl+Alt hint ("Space", "J", "1"); `commandKey` makes it Ctrl+key instead.
    std::string key;
    bool commandKey = false;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::string action;  // the action's name, as the actions know it; empty for none
    std::string payload; // an identifier, a crew code or a desk id
    int tag = -1;        // a recipe's place in the list
    std::string symbol;  // a symbol name for the row's icon
    std::vector<MenuItem> children;

    static MenuItem separator() {
        MenuItem m;
        m.kind = Kind::separator;
        return m;
    }
};

// What the menu reads when it opens.
struct MenuState {
    TuloConfig config;
    std::optional<std::string> explainWith; // the user default "tulo.explainWith"
    bool openAtLogin = false;
    bool focusRunning = false;
    struct Board {
        std::string code;
        std::string title;
    };
    std::vector<std::string> crewCodes;
    std::vector<Board> boards;
    std::optional<std::string> crewName;
    struct Desk {
        std::string id;
        std::string name;
    };
    std::vector<Desk> desks;
};

namespace menu {

struct Row {
    const char* title;
    const char* id;
};
// The explanation back-ends and the placements, in menu order.
extern const std::vector<Row> brains;
extern const std::vector<Row> placements;

// A settings switch: its title and the field it shows and flips.
struct Switch {
    const char* title;
    bool TuloConfig::*field;
};
extern const std::vector<Switch> switches;

std::vector<MenuItem> build(const MenuState& state);

// The row with that action anywhere in the tree; for tests and the renderer.
const MenuItem* find(const std::vector<MenuItem>& items, const std::string& action,
                     const std::string& payload = {});

} // namespace menu
