#pragma once
// The rules of freezing and resuming desks and of running recipes, as pure functions: the counts
// a freeze and a resume report, the suggested and accepted names, which live window takes which
// saved frame, and how a recipe's steps read and describe themselves. Any thread.
#include "platform/Geo.h"
#include "shell/Recipe.h"
#include "shell/Workspace.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace automation::desks {

inline constexpr std::size_t nameLimit = 40;  // characters
inline constexpr std::size_t textLimit = 512; // bytes of a stored title or name
inline constexpr std::size_t windowLimit = 8; // windows read per app
inline constexpr double minWidth = 80, minHeight = 60;
inline constexpr double onScreenWidth = 120, onScreenHeight = 80;

// "3 apps · 5 windows · 12 tabs"; zero windows or tabs are left out.
std::string summary(const std::vector<AppRecord>& apps, const std::vector<TabRecord>& tabs);

// The first of the five suggestions no stored desk is called (in any case), else "Desk <n+1>".
std::string suggestName(const std::vector<Workspace>& desks);

// The name prompt's text as a desk name: trimmed of white space and line breaks, cut to 40
// characters, trimmed again (a cut can end in a space the store's lookup would never match);
// nothing when that leaves it empty.
std::optional<std::string> deskName(std::string_view typed);

// Cut to at most 512 bytes, never inside a character.
std::string capped(std::string s);

// The browsers of the snapshot that no tab names, in snapshot order.
std::vector<std::string> browsersWithoutTabs(const std::vector<AppRecord>& apps,
                                             const std::vector<TabRecord>& tabs);

// What one resume counts.
struct Outcome {
    int apps = 0;
    int tabs = 0;
    int placed = 0;
    std::vector<std::string> missing; // names of desk apps neither running nor installed
};

// "2 apps · 1 tabs · 3 windows in place · 4 in the tray · not installed: A, B".
std::string restoreDetail(const Outcome& outcome, std::size_t trayCount);

// Whether a saved frame (origin top left of the primary screen, y down) lies on one of the
// screens (origin bottom left, y up; the primary first) by more than 120 by 80 points.
bool onScreen(const WindowRecord& saved, const std::vector<geo::Rect>& screens);

// The live window a saved window takes: the first with its exact title, else (or for an empty
// title) the first; nothing when none is left.
std::optional<std::size_t> pickWindow(const std::string& savedTitle,
                                      const std::vector<std::string>& liveTitles);

} // namespace automation::desks

namespace automation::recipes {

// The step's value trimmed of white space within a line (line breaks stay).
std::string trimmed(std::string_view value);
// Minutes of a "focus" step: a whole decimal with an optional sign, else the fallback; 1...240.
int focusMinutes(std::string_view value, long long fallback);
// Hours of an "awake" step: a finite plain decimal clamped to 0.25...12; nothing (until stopped)
// for anything else.
std::optional<double> awakeHours(std::string_view value);
// Whether a "mute" step mutes (anything but "off" in any case).
bool mutes(std::string_view value);
// The host of an address, lower-cased; nothing when it has no scheme and host.
std::optional<std::string> host(std::string_view url);
// "open University · focus 50m · hide the rest".
std::string describe(const Recipe& recipe);

} // namespace automation::recipes
