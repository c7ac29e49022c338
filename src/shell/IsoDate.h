#pragma once
// Dates in the store file: ISO 8601 internet date-times in whole seconds ("2024-05-01T09:30:00Z").
#include "base/Scheduler.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace isodate {

// A stored date. The clock's nanosecond time points end in 1677 and 2262, while the stored
// form holds years 0001 to 9999; microseconds span both with room to spare.
using Time = std::chrono::sys_time<std::chrono::microseconds>;

// The date of a clock reading (rounded down to the microsecond).
inline Time from(base::WallTime t) {
    return std::chrono::floor<std::chrono::microseconds>(t);
}

// The first and last second the stored form can hold.
Time earliest();
Time latest();

// UTC with a "Z"; any fraction of a second is dropped (rounded down). A date outside
// earliest()...latest() is written as the nearer end, so that what is written always reads.
std::string format(Time t);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM" / "-HH:MM". No fraction,
// no other spellings: anything else, a day that does not exist, or a moment that falls
// outside the years 0001 to 9999 in UTC gives nullopt.
std::optional<Time> parse(std::string_view text);

} // namespace isodate
