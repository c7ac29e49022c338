/*
 * Turns two states of the crew boards into the visits worth showing, and limits how many may come.
 * The caller reads the map of announced focuses, passes it through notice(), which advances it,
 * and stores it again with writeSeen(). Each resulting visit then needs its own admit() call,
 * which keeps its history in the caller's list. Nothing is held between calls.
 */
#include "companion/VisitRules.h"

#include "base/Json.h"
#include "base/Text.h"
#include "shell/Fmt.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace VisitRules {

namespace {

// The stored map is ours, but a damaged file must not cost a sync its time: past this many
// entries the value counts as unreadable.
constexpr std::size_t seenLimit = 100000;

const services::CrewBoard* boardWithCode(const std::vector<services::CrewBoard>& boards,
                                         const std::string& code) {
    for (const auto& b : boards)
        if (b.code == code) return &b;
    return nullptr;
}

} // namespace

Seen readSeen(const std::optional<std::string>& stored) {
    if (!stored) return {};
    const auto json = base::json::parse(*stored);
    if (!json || !json->is_object() || json->size() > seenLimit) return {};
    Seen seen;
    for (const auto& [key, value] : json->items()) {
        const auto n = base::json::asInt(value);
        // One bad value discards the whole map, so recent focuses count as not yet told.
        if (!n) return {};
        seen[key] = *n;
    }
    return seen;
}

std::string writeSeen(const Seen& seen) {
    // Written by hand: an ordered_json object finds each key by a linear search.
    std::string out = "{";
    // The map iterates in key order, so equal maps give identical bytes. The length test skips the
    // comma before the first entry: {"a":5,"b":7}.
    for (const auto& [id, at] : seen) {
        if (out.size() > 1) out += ',';
        base::json::appendQuoted(out, base::text::sanitizeUtf8(id));
        out += ':';
        out += std::to_string(at);
    }
    out += '}';
    return out;
}

std::string oneLine(const std::string& text) {
    // Tested as whole code points: in UTF-8 the second byte of an accented capital E is 0x89,
    // which a byte-wise test would take for a control character.
    std::u32string chars = base::text::toUtf32(base::text::sanitizeUtf8(text));
    for (char32_t& c : chars)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) c = U' ';
    return base::text::fromUtf32(chars);
}

std::vector<Visit> notice(const Inputs& in, Seen& seen) {
    // The user's minutes come from their own row of the first new board, else the ledger.
    std::int64_t myToday = std::int64_t(in.workedToday / 60);
    if (!in.now.empty()) {
        const auto& members = in.now.front().members;
        const auto mine = std::find_if(members.begin(), members.end(),
                                       [&](const services::CrewMember& m) { return m.id == in.me; });
        if (mine != members.end()) myToday = mine->todayNow(in.todayKey);
    }

    std::vector<Visit> visits;
    // A friend who shares several crews is judged once, on the first new board that lists them.
    std::unordered_set<std::string> handled;
    for (const services::CrewBoard& board : in.now) {
        // Empty when the crew was not on the old boards; nobody can then count as having just
        // passed the user.
        std::unordered_map<std::string, const services::CrewMember*> before;
        if (const auto* old = boardWithCode(in.old, board.code))
            for (const auto& o : old->members)
                before[o.id] = &o; // a later duplicate wins
        for (const services::CrewMember& m : board.members) {
            if (m.id == in.me || !handled.insert(m.id).second) continue;
            const Avatar face = Avatars::orTulo(m.face());
            const auto told = seen.find(m.id);
            const bool fresh = told == seen.end() ? m.focusAt > 0 : told->second < m.focusAt;
            // Both limits are tight: 1199 seconds after the end still counts, and 10 minutes is
            // the shortest focus told. Only a told focus moves the seen entry.
            if (fresh && in.unixNow - m.focusAt <= focusWindow && m.focusMin > focusLongerThan) {
                seen[m.id] = m.focusAt;
                visits.push_back(
                    {face,
                     oneLine(m.name) + " just finished " + std::to_string(m.focusMin) + " min of focus!",
                     oneLine(m.buddy) + " came to tell you. Your turn?"});
                // A told focus rules out the passing line, so a friend brings at most one visit
                // per call.
                continue;
            }

            const auto o = before.find(m.id);
            const std::int64_t theirs = m.todayNow(in.todayKey);
            // Needs a crossing between the two states: with the user at 50 minutes, a friend going
            // from 45 to 55 counts, one already at 52 does not. A user at 0 is never told.
            if (o != before.end() && myToday >= o->second->todayNow(in.todayKey) && myToday > 0 &&
                myToday < theirs)
                visits.push_back({face, oneLine(m.name) + " just passed you!",
                                  Fmt::span(double(theirs) * 60) + " today. " + oneLine(m.buddy) +
                                      " is a little smug about it."});
        }
    }
    return visits;
}

Visit victoryLap(int minutes, Avatar buddy, const std::string& buddyName) {
    return {buddy, std::to_string(minutes) + " minutes of focus. Nice!",
            oneLine(buddyName) + " is doing a victory lap."};
}

bool admit(std::vector<base::WallTime>& recent, base::WallTime now, bool camera) {
    const auto cutoff =
        now - std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(hour));
    // A visit exactly an hour old no longer counts. Pruning also happens on a refusal, but a
    // refused visit is not recorded and uses up none of the three places.
    std::erase_if(recent, [&](base::WallTime t) { return t <= cutoff; });
    if (recent.size() >= perHour || camera) return false;
    recent.push_back(now);
    return true;
}

} // namespace VisitRules
