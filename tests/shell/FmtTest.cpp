// The short texts of clocks, spans, sizes and ages.
#include "shell/Fmt.h"

#include "shell/IsoDate.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Pins the short display texts with tables of input and expected output, chosen mostly around the
// points where a text changes unit or rounds over. The functions take all they need as arguments,
// including the present time, the locale and the zone, so the results do not depend on the
// machine's settings.
TEST(Fmt, Clock) {
    // Rounds to the nearest second before splitting into fields, so 59.5 carries to 1:00 and
    // 3599.6 gains an hour field. Negative values and NaN give 0:00.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},       {59.4, "0:59"},      {59.5, "1:00"},        {65.4, "1:05"},      {-5, "0:00"},
        {-0.4, "0:00"},    {599, "9:59"},       {3599.4, "59:59"},     {3599.6, "1:00:00"}, {3600, "1:00:00"},
        {3723, "1:02:03"}, {86399, "23:59:59"}, {360000, "100:00:00"}, {NAN, "0:00"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(Fmt::clock(s), text) << s;
    // No particular text is required for infinity, just some text.
    EXPECT_FALSE(Fmt::clock(std::numeric_limits<double>::infinity()).empty());
}

TEST(Fmt, Span) {
    // Unlike the clock, a span is cut down and not rounded: 119.9 is still 1m. At most two units
    // are shown, so 3 days, 4 hours and 59 seconds give 3d 4h.
    const std::pair<double, const char*> cases[] = {
        {0, "0m"},          {0.9, "0m"},      {1, "1m"},        {59, "1m"},
        {119, "1m"},        {119.9, "1m"},    {120, "2m"},      {2700, "45m"},
        {3599, "59m"},      {3600, "1h 0m"},  {3660, "1h 1m"},  {7500, "2h 5m"},
        {86399, "23h 59m"}, {86400, "1d 0h"}, {90000, "1d 1h"}, {86400 * 3 + 4 * 3600 + 59, "3d 4h"},
        {-30, "0m"},        {NAN, "0m"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(Fmt::span(s), text) << s;
}

TEST(Fmt, Bytes) {
    // Units step by 1000, with no decimals for KB, one for MB and two from GB up, trailing zeros
    // dropped. Rounding can move a value up a unit: 999'500 would be 1000 KB and becomes 1 MB. The
    // smallest int64 has no positive counterpart in its type, so its sign needs care.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'049'999, "1 MB"},
        {1'050'000, "1.1 MB"},
        {1'234'567, "1.2 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'234'567'890, "1.23 GB"},
        {1'200'000'000, "1.2 GB"},
        {5'000'000'000'000, "5 TB"},
        {1'500'000'000'000'000, "1.5 PB"},
        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
        {-1, "-1 byte"},
        {-1'234'567, "-1.2 MB"},
        {std::numeric_limits<std::int64_t>::min(), "-9.22 EB"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Fmt::bytes(n), text) << n;
}

TEST(Fmt, Ago) {
    const base::WallTime now = *isodate::parse("2024-03-10T18:00:00Z");
    using std::chrono::seconds;
    const std::pair<seconds, const char*> cases[] = {
        {seconds(0), "just now"},  {seconds(59), "just now"}, {seconds(-10), "just now"},
        {seconds(60), "1m ago"},   {seconds(61), "1m ago"},   {seconds(3599), "59m ago"},
        {seconds(3600), "1h ago"}, {seconds(7200), "2h ago"}, {seconds(86399), "23h ago"},
    };
    for (const auto& [back, text] : cases)
        EXPECT_EQ(Fmt::ago(now - back, now, "en_US", "UTC"), text) << back.count();

    // A day or more: the abbreviated date in the given locale and zone, without a time.
    EXPECT_EQ(Fmt::ago(now - seconds(86400), now, "en_US", "UTC"), "Mar 9, 2024");
    // 03:00 UTC is 19:00 of the previous day in Los Angeles in January, so the date shown is the
    // 4th.
    EXPECT_EQ(Fmt::ago(*isodate::parse("2024-01-05T03:00:00Z"), now, "en_US", "America/Los_Angeles"),
              "Jan 4, 2024");
    EXPECT_EQ(Fmt::ago(*isodate::parse("2024-01-05T03:00:00Z"), now, "de_DE", "UTC"), "05.01.2024");
}
