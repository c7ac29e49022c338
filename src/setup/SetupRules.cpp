/*
 * Turns permission facts into what the walkthrough can show. The enum value of a permission picks
 * its row of texts, and ids from the view are turned back into permissions by searching those same
 * rows. Probe results become row states by two paths: a single status maps directly, while the
 * apps permission is judged from the result codes of several programs. The completion test then
 * reads the finished map of states. Nothing here keeps changing state, so the functions may be
 * called in any order.
 */
#include "setup/SetupRules.h"

#include <algorithm>

namespace setup {

namespace {

// Rows must stand in the order of the Perm enumerators, because text() indexes by enum value:
// Perm::mic is 2 and takes the third row.
constexpr std::array<PermText, 6> texts{{
    {"accessibility", "Accessibility", "Hotkeys, pasting for you, Fn dictation, saving and reopening desks.",
     "hand.tap.fill"},
    {"screen", "Screen & System Audio Recording",
     "Explain what's on screen, screenshots, music bars that follow the sound.",
     "rectangle.dashed.badge.record"},
    {"mic", "Microphone", "Hold Fn and talk.", "mic.fill"},
    {"speech", "Speech Recognition", "Turns your voice into text, on this Mac.", "waveform"},
    {"apps", "Control your apps", "Reads the song in Spotify or Music and the tabs in your browser.",
     "app.connected.to.app.below.fill"},
    {"folders", "Downloads & Desktop", "Shows new downloads and screenshots in the notch.", "folder.fill"},
}};

} // namespace

// The index is not checked, so perm must be one of the six enumerators. The reference points into
// constant data and stays valid.
const PermText& text(Perm perm) {
    return texts[static_cast<std::size_t>(perm)];
}

std::optional<Perm> permFromId(std::string_view id) {
    for (Perm p : allPerms)
        if (text(p).id == id) return p;
    return std::nullopt;
}

std::string_view stateId(State state) {
    switch (state) {
    case State::allowed:
        return "allowed";
    case State::missing:
        return "missing";
    case State::denied:
        return "denied";
    case State::later:
        return "later";
    }
    // Reached only by a value outside the enumerators; without a default case above, the compiler
    // can warn when a new state is not handled.
    return "missing";
}

const std::vector<std::string>& automationApps() {
    static const std::vector<std::string> apps{
        "com.spotify.client",         "com.apple.Music",   "com.apple.Safari",     "com.google.Chrome",
        "company.thebrowser.Browser", "com.brave.Browser", "com.microsoft.edgemac"};
    return apps;
}

// Walking the known apps rather than the running ones fixes the order and drops duplicates:
// Chrome, Spotify, Chrome gives Spotify, Chrome.
std::vector<std::string> runningTargets(const std::vector<std::string>& running) {
    std::vector<std::string> out;
    for (const std::string& id : automationApps())
        if (std::find(running.begin(), running.end(), id) != running.end()) out.push_back(id);
    return out;
}

State stateOf(platform::PermissionProbe::Status status) {
    using S = platform::PermissionProbe::Status;
    switch (status) {
    case S::authorized:
        return State::allowed;
    case S::notDetermined:
        return State::missing;
    case S::denied:
        return State::denied;
    // A service that is unavailable counts as later, so it does not keep allDone() from being
    // true.
    case S::unavailable:
        return State::later;
    }
    return State::missing;
}

State appsState(const std::vector<std::int32_t>& codes, bool asked) {
    // Must come first: all_of is true for an empty list and would report allowed even when nothing
    // was ever asked.
    if (codes.empty()) return asked ? State::allowed : State::later;
    if (std::all_of(codes.begin(), codes.end(),
                    [](std::int32_t c) { return c == platform::PermissionProbe::granted; }))
        return State::allowed;
    // One refusal outweighs any grants: granted plus refused is denied, while granted plus some
    // other code is missing.
    if (std::find(codes.begin(), codes.end(), platform::PermissionProbe::refused) != codes.end())
        return State::denied;
    return State::missing;
}

// Walks allPerms instead of the map, so an empty or partly filled map cannot pass as done.
bool allDone(const States& states) {
    return std::all_of(allPerms.begin(), allPerms.end(), [&](Perm p) {
        auto it = states.find(p);
        return it != states.end() && (it->second == State::allowed || it->second == State::later);
    });
}

std::vector<std::vector<std::string>> settingsPages(Perm perm) {
    switch (perm) {
    case Perm::accessibility:
        return {{"gnome-control-center", "universal-access"}, {"systemsettings", "kcm_access"}};
    case Perm::mic:
        return {{"gnome-control-center", "sound"},
                {"systemsettings", "kcm_pulseaudio"},
                {"pavucontrol", "--tab=4"}};
    case Perm::screen:
    case Perm::speech:
    case Perm::apps:
    case Perm::folders:
        break;
    }
    // An empty list tells the caller that no settings page answers for this permission.
    return {};
}

std::string_view howTo(Perm perm) {
    switch (perm) {
    case Perm::accessibility:
        return "Tulo needs an X11 desktop with XTest and XInput.";
    case Perm::mic:
        return "Unmute your microphone in your sound settings.";
    case Perm::speech:
        return "Install pocketsphinx-en-us for on-device speech.";
    case Perm::folders:
        return "Tulo can't read your Downloads or Desktop folder.";
    case Perm::screen:
    case Perm::apps:
        break;
    }
    return {};
}

} // namespace setup
