/*
 * Builds the row of buttons as values: each carries an id, label, symbol and something to run, so
 * building the row triggers nothing. quickActions picks one source for the row, replaces an empty
 * result with the universal set and then caps the length. Chord buttons are made by key, which
 * passes the chord text to runs.press unparsed; the rest carry or wrap another function from
 * QuickRuns. No state is shared between calls, so the same input gives the same row.
 */
#include "automation/QuickActions.h"

#include "automation/BrowserScripts.h"

#include <algorithm>
#include <initializer_list>

namespace automation {
namespace {

using services::ContextAction;

// A row of the tables below, holding pointers to string literals; key turns them into strings of
// its own. It is unrelated to KeyChord::Chord, which is the parsed form.
struct Chord {
    const char* label;
    const char* chord;
    const char* symbol;
};

// The id is label and chord joined, as in "New tabcmd+t", so two buttons in a row differ as long
// as one of the two texts does. The closure holds its own copies of press and the chord, because
// the tap can come after runs is gone; an empty press makes the tap do nothing.
ContextAction key(const std::string& label, const std::string& chord, const std::string& symbol,
                  const QuickRuns& runs) {
    return {label + chord, label, symbol, false, [press = runs.press, chord] {
                if (press) press(chord);
            }};
}

void keys(std::vector<ContextAction>& out, std::initializer_list<Chord> chords, const QuickRuns& runs) {
    for (const Chord& c : chords)
        out.push_back(key(c.label, c.chord, c.symbol, runs));
}

// For actions that are not chords. The id is given by hand, so it stays the same when the label
// changes: "capture" is labelled differently from one app to another.
ContextAction fixed(const char* id, const char* label, const char* symbol, bool primary, const Action& run) {
    return {id, label, symbol, primary, run};
}

// Exact, case-sensitive comparison of the text, not of the pointers.
bool among(const std::string& id, std::initializer_list<const char*> ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const char* s) { return id == s; });
}

// Gives four actions, or five where the reader chord applies, which is within quickActionLimit.
std::vector<ContextAction> browser(const std::string& id, const QuickRuns& r) {
    std::vector<ContextAction> out;
    out.push_back(fixed("savepage", "Save page", "bookmark.fill", true, r.captureNow));
    out.push_back(fixed("cleanlink", "Clean link", "link", false, r.copyCleanLink));
    out.push_back(key("Reopen tab", "cmd+shift+t", "arrow.uturn.backward", r));
    if (id == ::Browsers::safari) out.push_back(key("Reader", "cmd+shift+r", "doc.plaintext", r));
    out.push_back(fixed("freeze", "Freeze desk", "snowflake", false, r.freezePrompt));
    return out;
}

// Stop uses "ctrl" on purpose: KeyChord::stroke keeps that as plain Control, while "cmd" takes the
// rule's terminal modifiers, Control+Shift by default. Writing "cmd+c" here would send the copy
// chord instead of the interrupt.
void terminalRow(std::vector<ContextAction>& out, const QuickRuns& r) {
    keys(out, {{"New tab", "cmd+t", "plus"}, {"Clear", "cmd+k", "clear"}, {"Stop", "ctrl+c", "stop.fill"}},
         r);
    out.push_back(fixed("freeze", "Freeze desk", "snowflake", false, r.freezePrompt));
}

// The first matching branch wins, and identifiers placed before the terminal branch take
// precedence over the app's kind. An app that matches nothing gives an empty list, which
// quickActions takes as the sign to use the universal set. A new branch should stay within six
// actions, since the excess is cut from the end.
std::vector<ContextAction> profile(const std::string& id, platform::AppKind kind, const QuickRuns& r) {
    std::vector<ContextAction> out;
    if (id == "us.zoom.xos") {
        keys(out,
             {{"Mute", "cmd+shift+a", "mic.slash.fill"},
              {"Video", "cmd+shift+v", "video.fill"},
              {"Share", "cmd+shift+s", "rectangle.on.rectangle"},
              {"Hand", "opt+y", "hand.raised.fill"}},
             r);
    } else if (among(id, {"com.microsoft.teams2", "com.microsoft.teams"})) {
        keys(out,
             {{"Mute", "cmd+shift+m", "mic.slash.fill"},
              {"Video", "cmd+shift+o", "video.fill"},
              {"Hand", "cmd+shift+k", "hand.raised.fill"},
              {"Leave", "cmd+shift+h", "phone.down.fill"}},
             r);
    } else if (among(id, {"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "dev.zed.Zed"})) {
        keys(out,
             {{"Build", "cmd+shift+b", "hammer.fill"},
              {"Run", "f5", "play.fill"},
              {"Terminal", "ctrl+`", "terminal"},
              {"Commands", "cmd+shift+p", "command"},
              {"Files", "cmd+p", "doc.text.magnifyingglass"}},
             r);
    } else if (id == "com.apple.dt.Xcode") {
        keys(out,
             {{"Build", "cmd+b", "hammer.fill"},
              {"Run", "cmd+r", "play.fill"},
              {"Test", "cmd+u", "checkmark.diamond"},
              {"Stop", "cmd+.", "stop.fill"}},
             r);
    } else if (among(id, {"com.microsoft.Word", "com.apple.iWork.Pages", "com.apple.TextEdit"})) {
        keys(out,
             {{"Bold", "cmd+b", "bold"},
              {"Italic", "cmd+i", "italic"},
              {"Underline", "cmd+u", "underline"},
              {"Find", "cmd+f", "magnifyingglass"}},
             r);
        // Goes last, after four chords, and makes five in all. It runs the copy-and-keep function
        // rather than pressing a chord of its own.
        out.push_back(
            fixed("capture", "Keep selection", "tray.and.arrow.down.fill", false, r.copyThenCapture));
    } else if (id == "notion.id") {
        // The doubled backslash is one character in the chord text, matching the single backslash
        // in the key table.
        keys(out,
             {{"Search", "cmd+p", "magnifyingglass"},
              {"New page", "cmd+n", "plus"},
              {"Sidebar", "cmd+\\", "sidebar.left"},
              {"Back", "cmd+[", "chevron.left"}},
             r);
    } else if (id == "com.tinyspeck.slackmacgap") {
        keys(out,
             {{"Jump", "cmd+k", "arrow.right.circle"},
              {"Unreads", "cmd+shift+a", "tray.full"},
              {"Threads", "cmd+shift+t", "text.bubble"},
              {"Huddle", "cmd+shift+h", "headphones"}},
             r);
    } else if (id == "com.figma.Desktop") {
        // A bare letter is a full chord: parse finds the key and leaves the flags at 0, so "f" is
        // sent without modifiers.
        keys(out,
             {{"Frame", "f", "number"},
              {"Comment", "c", "bubble.left"},
              {"Hide UI", "cmd+\\", "eye.slash"},
              {"Fit", "shift+1", "arrow.up.left.and.arrow.down.right"}},
             r);
    } else if (id == "com.apple.finder") {
        keys(out,
             {{"New folder", "cmd+shift+n", "folder.badge.plus"},
              {"Info", "cmd+i", "info.circle"},
              {"Quick Look", "space", "eye"}},
             r);
        out.push_back(fixed("capture", "Keep selected", "tray.and.arrow.down.fill", true, r.copyThenCapture));
    } else if (among(id, {"com.spotify.client", "com.apple.Music"})) {
        // Makes a tap that sends one media key type. It copies the function, so the action does
        // not depend on r staying alive, and an empty function makes the tap do nothing.
        auto media = [m = r.media](int type) -> Action {
            return [m, type] {
                if (m) m(type);
            };
        };
        // The numbers must match the constants in Keys: 18 is previousTrack, 16 playPause and 17
        // nextTrack. Keys::media ignores other values.
        out.push_back({"prev", "Back", "backward.fill", false, media(18)});
        out.push_back({"play", "Play", "playpause.fill", true, media(16)});
        out.push_back({"next", "Next", "forward.fill", false, media(17)});
    } else if (among(id, {"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
                          "dev.warp.Warp-Stable"}) ||
               kind == platform::AppKind::terminal) {
        // This desktop's terminals are known by their kind, whatever their identifier.
        terminalRow(out, r);
    } else if (id == "com.apple.Preview") {
        keys(out, {{"Markup", "cmd+shift+a", "pencil.tip"}, {"Rotate", "cmd+r", "rotate.right"}}, r);
        // Keeps the front document itself, so unlike the other capture buttons in these profiles
        // it does not go through a copy.
        out.push_back(fixed("capture", "Keep file", "tray.and.arrow.down.fill", true, r.keepFrontDocument));
    }
    return out;
}

// Its fixed four entries are what guarantees that quickActions does not return an empty row.
std::vector<ContextAction> universal(const QuickRuns& r) {
    return {fixed("capture", "Capture", "tray.and.arrow.down.fill", true, r.captureNow),
            fixed("freeze", "Freeze desk", "snowflake", false, r.freezePrompt),
            fixed("tray", "Tray", "tray.full", false, r.openTray),
            fixed("recipes", "Recipes", "hand.draw", false, r.showRecipes)};
}

} // namespace

std::vector<ContextAction> quickActions(const std::string& bundleID, platform::AppKind kind,
                                        const TuloConfig& config, const QuickRuns& runs) {
    std::vector<ContextAction> out;
    // Pins replace the built-in row rather than adding to it, for browsers too. An entry with an
    // empty list counts as no pins and falls through to the built-in sets.
    if (auto pins = config.pins.find(bundleID); pins != config.pins.end() && !pins->second.empty()) {
        // With eight pins the first five are used; with three, all three.
        const std::size_t n = std::min(pins->second.size(), pinLimit);
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(key(pins->second[i].label, pins->second[i].keys, "command", runs));
    } else if (::Browsers::isBrowser(bundleID)) {
        out = browser(bundleID, runs);
    } else {
        out = profile(bundleID, kind, runs);
    }
    // Must come before the cap and after the choice above, as this is where an unknown app gets
    // its buttons.
    if (out.empty()) out = universal(runs);
    // The longest row built above has five entries, so this cuts nothing at present; it keeps the
    // limit if a set grows. Entries at the end would go first, so the order of a row is also its
    // priority.
    if (out.size() > quickActionLimit) out.resize(quickActionLimit);
    return out;
}

} // namespace automation
