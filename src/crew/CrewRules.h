#pragma once
// The crew client's rules: the work ledger and the numbers read from it, crew codes, the web
// API's addresses, the invitation, and the strict readers and writers of the wire's JSON.
// Pure: the moment and the time zone (an IANA id; empty means the system's) come in as
// arguments, the ledger through a reader; nothing here throws. Safe on any thread.
#include "base/Json.h"
#include "base/Scheduler.h"
#include "island/services/CrewRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace crew {

using Member = services::CrewMember;
using Board = services::CrewBoard;

// The answer to a POST; every field may be absent.
struct Reply {
    std::optional<std::string> code;
    std::optional<std::string> title;
    std::optional<std::string> error;
    std::optional<bool> ok;
    bool operator==(const Reply&) const = default;
};

// ---- the work ledger ----

inline constexpr const char* ledgerPrefix = "tulo.work.";
// Fewer seconds than this since the last input and the second counts as work.
inline constexpr double workIdle = 90;
// A day counts for the streak above this many seconds.
inline constexpr std::int64_t streakDaySeconds = 1799;
inline constexpr int streakDays = 365;

// "tulo.work." followed by the day key of `now`.
std::string ledgerKey(base::WallTime now, const std::string& zone = {});

// Whether one second counts: input less than 90 s ago and no break. An idle time the desktop
// cannot tell counts nothing.
bool countsAsWork(std::optional<double> idleSeconds, bool onBreak);

// One tick of the ledger: the new seconds worked today, and the entry to write (none when the
// second did not count). Without an entry for the day and no work, the day starts at 0.
struct LedgerStep {
    double workedToday = 0;
    std::optional<std::int64_t> write;
};
LedgerStep ledgerStep(std::optional<std::int64_t> entry, double workedToday, bool counts);

// Reads one ledger entry by key.
using LedgerRead = std::function<std::optional<std::int64_t>(const std::string& key)>;

// The day key `daysAgo` days before `now` in the calendar of `zone`.
std::string dayKeyDaysAgo(base::WallTime now, int daysAgo, const std::string& zone = {});
// Whole minutes of that day's entry (0 without one).
std::int64_t minutes(const LedgerRead& read, base::WallTime now, int daysAgo, const std::string& zone = {});
// Today and the six days before, each cut to whole minutes before they are added.
std::int64_t weekMinutes(const LedgerRead& read, base::WallTime now, const std::string& zone = {});
// Days in a row above half an hour, today skipped while still short of it; 0 to 365.
int streak(const LedgerRead& read, base::WallTime now, const std::string& zone = {});

// ---- codes ----

// Exactly six of A–Z and 0–9: the only codes that go into an address or the store.
bool validCode(std::string_view code);
// A typed code upper-cased (full case mapping) and reduced to its letters and numbers; none
// unless that leaves a valid code.
std::optional<std::string> cleanCode(std::string_view typed);
// One path segment: every byte but A–Z, a–z, 0–9 and "-._~" percent-encoded.
std::string pathSegment(std::string_view text);

// ---- addresses ----

// The update feed's address with its last path component removed, ending in a slash, without
// query or fragment; none for a text that is not an absolute address with a host.
std::optional<std::string> siteAddress(std::string_view feed);
// The web API's base: the site address followed by "api". Only for an https feed, or plain http
// to a loopback host when `loopbackHttp` is allowed; else none.
std::optional<std::string> apiBase(std::string_view feed, bool loopbackHttp);
// Whether the address's host is 127.0.0.1, ::1 or localhost.
bool isLoopback(std::string_view address);

// The invitation: the code, the site line when there is a site, and where to type the code.
std::string invite(const std::string& code, const std::optional<std::string>& site);

// Outside text for an alert: one line (line breaks and control characters become spaces), at
// most `limit` characters with "…" when cut.
std::string oneLine(std::string_view text, std::size_t limit);

// ---- the wire's JSON ----

// Compact JSON; empty bytes when it cannot be written.
std::string encode(const base::json::Json& body);

// Strict readers: every key present with its type (whole numbers only, no strings for numbers,
// no nulls), else none. A reply reads only as an object whose named keys are absent, null or of
// their type.
std::optional<Member> readMember(const base::json::Json& value);
std::optional<Board> readBoard(std::string_view body);
std::optional<Reply> readReply(std::string_view body);

base::json::Json toJson(const Member& member);
base::json::Json toJson(const Board& board);

} // namespace crew
