#pragma once
// The short texts of live items, cards and tiles: running clocks, spans, byte counts, ages.
#include "base/Scheduler.h"

#include <cstdint>
#include <string>

namespace Fmt {

// "4:05", "1:02:03": rounded to the nearest second, halves away from zero; negative gives 0:00.
std::string clock(double seconds);
// "45m", "2h 5m", "3d 4h": truncated to whole seconds; under two minutes (but at least one
// second) shows 1m.
std::string span(double seconds);
// Decimal file sizes: "Zero KB", "1 byte", "999 bytes", "1 KB", "1.2 MB", "1.23 GB".
std::string bytes(std::int64_t count);
// "just now", "5m ago", "3h ago", else the date in the locale's abbreviated style ("Jan 5, 2024").
// `locale` is an ICU locale id ("en_US") and `timeZone` an IANA zone; empty means the user's.
std::string ago(base::WallTime date, base::WallTime now, const std::string& locale = {},
                const std::string& timeZone = {});

} // namespace Fmt
