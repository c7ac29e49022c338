#pragma once
// Which visits a crew sync calls for, and whether one more visit may come: friends who just
// finished a long focus, friends who just passed the user today, and the user's own victory lap;
// at most three admitted in any hour and none while a camera is in use. Pure: the moment, the
// day key and what was announced before come in as arguments; any thread.
#include "base/Scheduler.h"
#include "companion/Avatar.h"
#include "island/services/CrewRecords.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VisitRules {

struct Visit {
    Avatar avatar = Avatar::tulo;
    std::string line; // the bubble's first line
    std::string sub;  // its second line
    bool operator==(const Visit&) const = default;
};

// Per friend's member id, the `focusAt` of the last finished focus announced for them.
using Seen = std::map<std::string, std::int64_t>;

inline constexpr const char* seenKey = "tulo.visits.seen";
inline constexpr std::int64_t focusWindow = 1199;  // seconds after a focus ends it may still be told
inline constexpr std::int64_t focusLongerThan = 9; // minutes
inline constexpr std::size_t perHour = 3;
inline constexpr double hour = 3600;

// The stored value: a compact JSON object of member id to integer. Anything else (absent, not
// an object, or a member that is not a whole number) reads as empty.
Seen readSeen(const std::optional<std::string>& stored);
std::string writeSeen(const Seen& seen);

struct Inputs {
    const std::vector<services::CrewBoard>& old;
    const std::vector<services::CrewBoard>& now;
    const std::string& me;    // the member id of the user's own rows
    std::int64_t unixNow = 0; // whole seconds
    std::string todayKey;     // the crews' day key of this moment
    double workedToday = 0;   // the user's seconds today, when the new boards lack them
};

// The visits a sync calls for, in order; `seen` is updated for each finished focus told.
std::vector<Visit> notice(const Inputs& in, Seen& seen);

Visit victoryLap(int minutes, Avatar buddy, const std::string& buddyName);

// Admits one visit at `now` given the admission times of earlier ones (pruned to the last hour
// here): false when three came within the hour or a camera is in use; true adds `now`.
bool admit(std::vector<base::WallTime>& recent, base::WallTime now, bool camera);

// Another program's text on one line: control characters and line breaks become spaces.
std::string oneLine(const std::string& text);

} // namespace VisitRules
