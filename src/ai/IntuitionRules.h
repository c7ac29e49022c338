#pragma once
// Smart mode's rules: the cool-down gate, the window of recent app switches, the apps whose quick
// actions are offered, the resume habits (a flat JSON object of counts by desk and hour) and the
// guess of the desk the user wants at an hour. Qt-free and without a clock: the moment, the hour
// and the zone come in as arguments. Nothing here throws; any thread.
#include "base/Scheduler.h"
#include "shell/Workspace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace intuition {

inline constexpr std::string_view habitsKey = "tulo.habits.v1";
inline constexpr std::string_view askedKey = "tulo.smart.asked";

// Cool-downs, in minutes.
inline constexpr int thrashMinutes = 40;
inline constexpr int peekMinutes = 45;
inline constexpr int welcomeMinutes = 60;
inline constexpr int errorMinutes = 3;
inline constexpr int shotMinutes = 4;
inline constexpr int meetingMinutes = 30;

inline constexpr double switchWindow = 120; // seconds of app switches kept
inline constexpr std::size_t switchBurst = 10;
inline constexpr double awayEnough = 900; // seconds away before a welcome back
inline constexpr double peekDelay = 0.4;
inline constexpr double welcomeDelay = 1.5;
inline constexpr std::size_t errorExcerpt = 1500; // characters of a copied error in the prompt

// The apps whose first quick actions are offered when they come to the front.
inline constexpr std::array<std::string_view, 11> peekList{"us.zoom.xos",
                                                           "com.microsoft.teams2",
                                                           "com.microsoft.teams",
                                                           "com.microsoft.VSCode",
                                                           "com.todesktop.230313mzl4w4u92",
                                                           "dev.zed.Zed",
                                                           "com.apple.dt.Xcode",
                                                           "com.figma.Desktop",
                                                           "notion.id",
                                                           "com.tinyspeck.slackmacgap",
                                                           "com.spotify.client"};
bool peeks(std::string_view bundleID);

// When the last offer under each key was allowed; in memory only, so every launch starts afresh.
class Cooldowns {
public:
    // True, recording `now`, unless an offer under `key` was allowed less than `minutes` ago.
    bool may(const std::string& key, int minutes, base::WallTime now);

private:
    std::unordered_map<std::string, base::WallTime> last_;
};

// App activations of the last two minutes, oldest first.
class Switches {
public:
    // Records one at `now` and lets go of those more than two minutes older; gives how many stay.
    std::size_t add(base::WallTime now);
    void clear() { times_.clear(); }
    std::size_t size() const { return times_.size(); }

private:
    std::deque<base::WallTime> times_;
};

// How often each desk was resumed at each hour, under "<desk id>|<hour>".
using Habits = std::map<std::string, std::int64_t, std::less<>>;

std::string habitKey(std::string_view deskId, int hour);
// A JSON object whose members are all integers; anything else (another type, a nested or
// malformed document) reads as empty.
Habits readHabits(std::string_view json);
// Compact JSON.
std::string writeHabits(const Habits& habits);
// One more resume of the desk at the hour.
void countResume(Habits& habits, std::string_view deskId, int hour);

// The index of the desk most likely wanted at `hour` (0…23): the highest sum of its counts at
// the hour and the hours either side (wrapping round midnight) when above 0, the earlier desk
// on a tie; else the desk updated last, the earlier on equal dates. None without desks.
std::optional<std::size_t> guessDesk(const std::vector<Workspace>& desks, const Habits& habits, int hour);

// The hour of the day (0…23) of `now` in `zone` (an IANA id; empty: the user's zone).
int hourIn(base::WallTime now, const std::string& zone = {});

// The offers' texts that carry a value.
std::string focusDetail(std::int64_t minutes);
std::string welcomeDetail(std::string_view desk);
std::string callDetail(std::string_view recipe, std::string_view summary);
std::string errorPrompt(std::string_view copied);
// Whether a recipe's name mentions a meeting, in any letter case.
bool meetingName(std::string_view name);

} // namespace intuition
