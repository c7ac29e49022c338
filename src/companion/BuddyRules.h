#pragma once
// The buddy's rules: its energy from second to second, how it feels, when it asks for a break
// and with which words, how long the user and the buddy have been together, the names it
// accepts, and what its card shows. Qt-free; now, the idle time and the zone come in.
#include "base/Scheduler.h"
#include "companion/Avatar.h"
#include "island/IslandRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace companion::BuddyRules {

// A full buddy empties in 9000 working seconds; 600 seconds away refill an empty one; a break
// refills it in 400.
inline constexpr double drainPerSecond = 1.0 / 9000;
inline constexpr double fillPerSecond = 1.0 / 600;
inline constexpr double breakFillPerSecond = 0.0025;
// Idle longer than this is away; shorter than `workingIdle` is working; in between, a pause.
inline constexpr double awayIdle = 300;
inline constexpr double workingIdle = 90;
inline constexpr double saveEvery = 30;  // seconds between writes of the energy
inline constexpr double nagEvery = 2400; // seconds between break requests
inline constexpr double nagBelow = 0.3;
inline constexpr double longStreak = 1800; // a stretch longer than this is named in the request
inline constexpr double lowEnergy = 0.35;  // tired eyes, the warm bar and the emphasised button
inline constexpr std::size_t nameLimit = 18;

struct Energy {
    double energy = 1;
    std::optional<base::WallTime> streakStart;
    bool operator==(const Energy&) const = default;
};

// One second of the buddy's life. `idle` none: the desktop cannot tell, and nothing moves, not
// even on a break. The result stays within 0...1.
Energy step(Energy now, std::optional<double> idle, bool onBreak, base::WallTime at);

// Seconds of the working stretch at `now`; 0 without one.
double worked(std::optional<base::WallTime> streakStart, base::WallTime now);

// The line beside the name.
std::string feeling(double energy, bool onBreak);
// What the island's eyes show at rest: tired when the energy runs low.
std::optional<Mood> restingMood(double energy);

// What the break request waits for, checked in this order.
struct NagInputs {
    bool adopted = false;
    bool buddySetting = true;
    double energy = 1;
    bool focusRunning = false; // a break counts as running
    bool camera = false;
    bool compact = true;
    bool alertShown = false;
    base::WallTime now;
    std::optional<base::WallTime> lastNag; // none: never asked
};
bool nagDue(const NagInputs& in);
std::string nagTitle(std::string_view name);
std::string nagDetail(std::optional<base::WallTime> streakStart, base::WallTime now);

// The day count of the card: 0 before adoption; the adoption day is day 1 and day 2 begins once
// a full day has passed in the calendar of `zone` (an IANA id; empty means the user's).
int daysTogether(std::optional<base::WallTime> adopted, base::WallTime now, const std::string& zone = {});

// A typed name as the buddy keeps it: white space and line breaks trimmed, at most 18
// characters as the user sees them; a blank one is the character's own name.
std::string nameFrom(std::string_view typed, Avatar avatar);
// The name field after the picked character changed from `previous` to `next`: a default name
// (or nothing) follows the character, a name of the user's own stays. None: leave the field.
std::optional<std::string> fieldAfterSwitch(std::string_view field, Avatar previous, Avatar next);

// ---- the card ----
// "Energy " and this number and "%": the energy in hundredths, halves away from zero.
int energyPercent(double energy);
// The bar's fill: its share of `width`, never thinner than the bar is high.
double barFill(double energy, double width);
inline constexpr double barHeight = 6;
std::string daysLine(int days, std::optional<base::WallTime> streakStart, base::WallTime now);

struct BreakButton {
    std::string title;
    bool enabled = true;
    bool primary = false;
    bool operator==(const BreakButton&) const = default;
};
BreakButton breakButton(bool focusRunning, bool isBreak, double energy);

} // namespace companion::BuddyRules
