/*
 * Computes the crew feature's values from arguments alone and keeps no state between calls. The
 * day key joins the ledger functions: dayKeyDaysAgo forms it, entrySeconds looks it up through the
 * caller's reader, and minutes, weekMinutes and streak build on that. The address functions share
 * split, which cuts a text into scheme, authority and path or refuses it. On the JSON side the
 * readers take a whole object or none, and the toJson functions write the same keys that the
 * readers ask for.
 */
#include "crew/CrewRules.h"

#include "base/Text.h"

#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace crew {

namespace json = base::json;
using Json = json::Json;

std::string ledgerKey(base::WallTime now, const std::string& zone) {
    return ledgerPrefix + services::crewDayKey(now, zone);
}

bool countsAsWork(std::optional<double> idleSeconds, bool onBreak) {
    // An unknown idle time fails the first test, so the value is not read. The limit itself is
    // out: 89.9 s counts, 90 s does not.
    return idleSeconds && *idleSeconds < workIdle && !onBreak;
}

LedgerStep ledgerStep(std::optional<std::int64_t> entry, double workedToday, bool counts) {
    // With an entry of 120 a counted second gives 121 as both the total and the value to write;
    // without an entry it gives 1, so the first counted second of a new day starts that day's
    // entry.
    if (counts) {
        const std::int64_t next = entry.value_or(0) + 1;
        return {static_cast<double>(next), next};
    }
    // Without an entry, yesterday's total still held in workedToday must not carry over, so it
    // drops to 0 even when nothing is written.
    return {entry ? workedToday : 0, std::nullopt};
}

std::string dayKeyDaysAgo(base::WallTime now, int daysAgo, const std::string& zone) {
    if (daysAgo == 0) return services::crewDayKey(now, zone);
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts this zone, so it must not be deleted here.
    icu::TimeZone* tz = zone.empty() ? icu::TimeZone::createDefault()
                                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
    // The user's own calendar moves the day; the key is written in the Gregorian one.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(tz, status));
    const double millis = static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    // Has to come before the first use of calendar, which may be null when createInstance failed.
    if (U_FAILURE(status)) return services::crewDayKey(now, zone);
    calendar->setTime(millis, status);
    // Steps by calendar days rather than by 24 hours, because a day with a clock change lasts 23
    // or 25 hours and a fixed step could land on the wrong date near midnight.
    calendar->add(UCAL_DATE, -daysAgo, status);
    const double moved = calendar->getTime(status);
    // A date that cannot be formed stays the current moment.
    if (U_FAILURE(status)) return services::crewDayKey(now, zone);
    const auto at = base::WallTime(std::chrono::duration_cast<base::WallClock::duration>(
        std::chrono::duration<double, std::milli>(moved)));
    return services::crewDayKey(at, zone);
}

namespace {

std::int64_t entrySeconds(const LedgerRead& read, base::WallTime now, int daysAgo, const std::string& zone) {
    return read(ledgerPrefix + dayKeyDaysAgo(now, daysAgo, zone)).value_or(0);
}

} // namespace

std::int64_t minutes(const LedgerRead& read, base::WallTime now, int daysAgo, const std::string& zone) {
    // Integer division drops the rest: 119 s is 1 minute.
    return entrySeconds(read, now, daysAgo, zone) / 60;
}

std::int64_t weekMinutes(const LedgerRead& read, base::WallTime now, const std::string& zone) {
    std::int64_t sum = 0;
    // Seven days of 59 s each add up to 0 here, not to the 6 minutes their 413 s would make.
    for (int n = 0; n < 7; ++n)
        sum += minutes(read, now, n, zone);
    return sum;
}

int streak(const LedgerRead& read, base::WallTime now, const std::string& zone) {
    int days = 0;
    for (int n = 0; n < streakDays; ++n) {
        // For 600 s today, 1800 yesterday, 4000 the day before and 0 before that, the result is 2:
        // today adds nothing but does not end the run, and the first short day after it does.
        if (entrySeconds(read, now, n, zone) > streakDaySeconds)
            ++days;
        else if (n > 0)
            break;
    }
    return days;
}

bool validCode(std::string_view code) {
    // Counts bytes. A character outside ASCII is made of bytes that fail the ranges below.
    if (code.size() != 6) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::optional<std::string> cleanCode(std::string_view typed) {
    std::u32string kept;
    // Upper-casing comes first because it can change the length: "abß12" becomes "ABSS12", a valid
    // code. Spaces and punctuation are dropped, so "ab1-2cd" gives "AB12CD". A letter outside A–Z
    // is kept, so that validCode refuses the code instead of the letter vanishing unnoticed.
    for (char32_t c : base::text::toUtf32(base::text::upper(typed)))
        if (base::text::isLetter(c) || base::text::isNumber(c)) kept.push_back(c);
    std::string code = base::text::fromUtf32(kept);
    if (!validCode(code)) return std::nullopt;
    return code;
}

std::string pathSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would make c >> 4 index outside hex. A slash
    // becomes %2F and so cannot start a new segment; "é" becomes %C3%A9, one escape for each UTF-8
    // byte.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {

struct Parts {
    std::string scheme; // lower case
    std::string authority;
    std::string path;
};

// Cuts an absolute address into its parts, with path starting with a slash in every result. The
// authority keeps its case, port and user part; host strips those when a comparison needs it.
std::optional<Parts> split(std::string_view address) {
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    Parts p;
    for (char c : address.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        p.scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    std::string_view rest = address.substr(colon + 3);
    // Query and fragment go before the search for a slash, or one inside a query would be taken
    // for the start of the path. With neither present, npos keeps the whole text.
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t slash = rest.find('/');
    p.authority = std::string(rest.substr(0, slash));
    p.path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    if (p.authority.empty()) return std::nullopt;
    // Spaces, control characters and backslashes are refused, since other address parsers may drop
    // them or read a backslash as a slash and so see a different host.
    for (char c : p.authority)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\') return std::nullopt;
    return p;
}

std::string host(const std::string& authority) {
    std::string_view h = authority;
    // The last @ ends the user part, so a name placed in front of it is not taken for the host.
    if (const std::size_t at = h.rfind('@'); at != std::string_view::npos) h = h.substr(at + 1);
    // An IPv6 host holds colons itself, so the brackets mark its end instead: "[::1]:8080" gives
    // "::1", while "LocalHost:80" gives "localhost".
    if (!h.empty() && h.front() == '[') {
        const std::size_t close = h.find(']');
        return std::string(h.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return base::text::lower(h.substr(0, h.find(':')));
}

} // namespace

std::optional<std::string> siteAddress(std::string_view feed) {
    std::optional<Parts> p = split(feed);
    if (!p) return std::nullopt;
    std::string path = p->path;
    // Trailing slashes go first so that the last named component is the one removed:
    // "/app/feed.xml" and "/app/feed/" both give "/app/". A lone "/" stays, and rfind finds a
    // slash because split's paths start with one.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path.erase(path.rfind('/') + 1);
    return p->scheme + "://" + p->authority + path;
}

bool isLoopback(std::string_view address) {
    std::optional<Parts> p = split(address);
    if (!p) return false;
    const std::string h = host(p->authority);
    return h == "127.0.0.1" || h == "::1" || h == "localhost";
}

std::optional<std::string> apiBase(std::string_view feed, bool loopbackHttp) {
    std::optional<Parts> p = split(feed);
    if (!p) return std::nullopt;
    // Plain http needs both the caller's permission and a loopback host; any other scheme is
    // refused.
    const bool allowed = p->scheme == "https" || (p->scheme == "http" && loopbackHttp && isLoopback(feed));
    if (!allowed) return std::nullopt;
    std::optional<std::string> site = siteAddress(feed);
    if (!site) return std::nullopt;
    // siteAddress ends in a slash, so "/app/feed.xml" leads to "/app/api".
    return *site + "api";
}

std::string invite(const std::string& code, const std::optional<std::string>& site) {
    std::string text = "Join my Tulo crew! Code: " + code + "\n";
    if (site && !site->empty()) text += "Get Tulo: " + *site + "\n";
    return text + "(Tulo menu bar > Crew > Join a crew…)";
}

std::string oneLine(std::string_view text, std::size_t limit) {
    std::u32string line;
    for (char32_t c : base::text::toUtf32(text)) {
        // Covers both control ranges and the Unicode line and paragraph separators. Each becomes
        // its own space, so a CR LF pair leaves two.
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
        line.push_back(control ? U' ' : c);
    }
    const std::string trimmed =
        base::text::trim(base::text::fromUtf32(line), base::text::Space::whitespaceAndNewlines);
    // Measured after trimming, so outer blanks do not use up the limit. At a limit of 10, a text
    // of 11 keeps 9 characters plus the ellipsis; the test on limit keeps 0 - 1 from wrapping
    // round.
    if (!base::text::graphemesExceed(trimmed, limit)) return trimmed;
    return base::text::graphemePrefix(trimmed, limit > 0 ? limit - 1 : 0) + "…";
}

std::string encode(const Json& body) {
    try {
        // The strict handler throws on text that is not valid UTF-8; the catch turns that into the
        // empty result.
        return body.dump(-1, ' ', false, Json::error_handler_t::strict);
    } catch (...) {
        return {};
    }
}

std::optional<Member> readMember(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    Member m;
    const auto text = [&](std::string_view key, std::string& out) {
        auto t = json::textAt(v, key);
        if (t) out = std::move(*t);
        return t.has_value();
    };
    const auto number = [&](std::string_view key, std::int64_t& out) {
        auto n = json::intAt(v, key);
        if (n) out = *n;
        return n.has_value();
    };
    // Stops at the first key that is missing or of the wrong type; the half-filled m is then
    // dropped.
    if (!text("id", m.id) || !text("name", m.name) || !text("avatar", m.avatar) || !text("buddy", m.buddy) ||
        !number("today", m.today) || !number("week", m.week) || !number("streak", m.streak) ||
        !text("day", m.day) || !number("focusAt", m.focusAt) || !number("focusMin", m.focusMin) ||
        !number("seen", m.seen))
        return std::nullopt;
    return m;
}

std::optional<Board> readBoard(std::string_view body) {
    const std::optional<Json> v = json::parse(body);
    if (!v || !v->is_object()) return std::nullopt;
    Board board;
    auto code = json::textAt(*v, "code");
    auto title = json::textAt(*v, "title");
    const Json* members = json::member(*v, "members");
    if (!code || !title || !members || !members->is_array()) return std::nullopt;
    board.code = std::move(*code);
    board.title = std::move(*title);
    board.members.reserve(members->size());
    for (const Json& m : *members) {
        std::optional<Member> member = readMember(m);
        // One unreadable member voids the whole board rather than shortening the list. An empty
        // array still reads, as a board without members.
        if (!member) return std::nullopt;
        board.members.push_back(std::move(*member));
    }
    return board;
}

std::optional<Reply> readReply(std::string_view body) {
    const std::optional<Json> v = json::parse(body);
    if (!v || !v->is_object()) return std::nullopt;
    Reply reply;
    // Absent and null are the same; any other type makes the whole reply unreadable.
    const auto text = [&](std::string_view key, std::optional<std::string>& out) {
        const Json* m = json::member(*v, key);
        if (!m || m->is_null()) return true;
        out = json::asText(*m);
        return out.has_value();
    };
    // An empty object therefore reads as a reply with no field set, which differs from no reply at
    // all.
    if (!text("code", reply.code) || !text("title", reply.title) || !text("error", reply.error))
        return std::nullopt;
    if (const Json* ok = json::member(*v, "ok"); ok && !ok->is_null()) {
        reply.ok = json::asBool(*ok);
        if (!reply.ok) return std::nullopt;
    }
    return reply;
}

// The keys must stay the same as those in readMember, which refuses an object lacking one of them.
Json toJson(const Member& m) {
    Json j = Json::object();
    j["id"] = m.id;
    j["name"] = m.name;
    j["avatar"] = m.avatar;
    j["buddy"] = m.buddy;
    j["today"] = m.today;
    j["week"] = m.week;
    j["streak"] = m.streak;
    j["day"] = m.day;
    j["focusAt"] = m.focusAt;
    j["focusMin"] = m.focusMin;
    j["seen"] = m.seen;
    return j;
}

Json toJson(const Board& b) {
    Json members = Json::array();
    for (const Member& m : b.members)
        members.push_back(toJson(m));
    Json j = Json::object();
    j["code"] = b.code;
    j["title"] = b.title;
    j["members"] = std::move(members);
    return j;
}

} // namespace crew
