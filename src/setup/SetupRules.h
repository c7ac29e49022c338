#pragma once
// The permissions walkthrough's rules: the six permissions with their texts, how the desktop's
// answers become a row's state, when the walkthrough is done, and which settings page (or which
// how-to line) answers a refused permission here. Pure functions; any thread.
#include "platform/PermissionProbe.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

enum class Perm { accessibility, screen, mic, speech, apps, folders };

enum class State {
    allowed, // granted (for apps also: asked before and no app running that could say otherwise)
    missing, // not decided yet: the window offers "Allow"
    denied,  // refused: only the desktop's settings change it
    later,   // cannot be asked now: asked when a feature needs it
};

using States = std::map<Perm, State>;

struct PermText {
    std::string_view id;
    std::string_view title;
    std::string_view why;
    std::string_view symbol;
};

// Every permission in the window's order, which is also the order of every walk over them.
inline constexpr std::array<Perm, 6> allPerms{Perm::accessibility, Perm::screen, Perm::mic,
                                              Perm::speech,        Perm::apps,   Perm::folders};

const PermText& text(Perm perm);
// Exactly the six ids; nothing for any other text.
std::optional<Perm> permFromId(std::string_view id);
std::string_view stateId(State state); // "allowed", "missing", "denied", "later"

// The apps the automation permission is about: the two music players, then the browsers.
const std::vector<std::string>& automationApps();
// The entries of automationApps() that are running, in automationApps()' order.
std::vector<std::string> runningTargets(const std::vector<std::string>& running);

// A status as a row shows it.
State stateOf(platform::PermissionProbe::Status status);
// No target running: allowed once asked, else later. Otherwise every code 0: allowed; any
// refusal: denied; else missing.
State appsState(const std::vector<std::int32_t>& codes, bool asked);
// Every permission allowed or later; one absent from the map makes it false.
bool allDone(const States& states);

// The program (by name) and arguments of each settings page that answers for `perm`, best first.
std::vector<std::vector<std::string>> settingsPages(Perm perm);
// The line shown under the rows when no settings page is installed; empty when none applies.
std::string_view howTo(Perm perm);

} // namespace setup
