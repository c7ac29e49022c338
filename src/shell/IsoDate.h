#pragma once
// Dates in the store file: ISO 8601 internet date-times in whole seconds ("2024-05-01T09:30:00Z").
#include "base/Scheduler.h"

#include <optional>
#include <string>
#include <string_view>

namespace isodate {

// UTC with a "Z"; any fraction of a second is dropped (rounded down).
std::string format(base::WallTime t);

// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM" / "-HH:MM". No fraction,
// no other spellings: anything else, or a day that does not exist, gives nullopt.
std::optional<base::WallTime> parse(std::string_view text);

} // namespace isodate
