#pragma once
// The records of the crew web API as the island's views read them: one leaderboard row and one
// crew's leaderboard, with the row's derived minutes today and character. Plain values; the crew
// client (src/crew) reads and writes their JSON.
#include "base/Scheduler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace services {

struct CrewMember {
    std::string id; // the first 8 characters of the member's install identifier
    std::string name;
    std::string avatar; // the character's identifier as the member sent it
    std::string buddy;
    std::int64_t today = 0; // whole minutes worked on `day`
    std::int64_t week = 0;
    std::int64_t streak = 0;
    std::string day;          // the member's own date of the report, yyyy-MM-dd
    std::int64_t focusAt = 0; // Unix seconds at which the member's last focus ended; 0 for none
    std::int64_t focusMin = 0;
    std::int64_t seen = 0; // the server's own value, carried along

    bool operator==(const CrewMember&) const = default;

    // Minutes worked today as the viewer counts them: `today` when the report is of the viewer's
    // day (`crewDayKey` of the current moment), else 0.
    std::int64_t todayNow(const std::string& todayKey) const { return day == todayKey ? today : 0; }
    // The character drawn for the member: one of "tulo", "jax", "byte", "miso"; any other text is "tulo".
    std::string face() const;
};

struct CrewBoard {
    std::string code;
    std::string title;
    std::vector<CrewMember> members; // in the server's order

    bool operator==(const CrewBoard&) const = default;
};

// The crews' day key: `now` written yyyy-MM-dd in the Gregorian calendar and the POSIX locale,
// in `zone` (an IANA id; empty means the system's), whatever calendar the user has chosen.
std::string crewDayKey(base::WallTime now, const std::string& zone = {});

} // namespace services
