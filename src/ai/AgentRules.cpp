/*
 * Pure decisions behind the AI chat shortcuts: the functions work out an answer from their
 * arguments and leave opening, copying and saving to the caller. A browser tab goes through
 * seen(), which tidies its title with clean(); the entry is stored through encode(), comes back
 * through decode() and then feeds shown() and resume(). Prompts take another route, from front()
 * or handOff() to ask(), which settles on an address or the clipboard. No state is kept between
 * calls.
 */
#include "ai/AgentRules.h"

#include "base/Json.h"
#include "base/Text.h"

#include <algorithm>
#include <chrono>

namespace AgentRules {

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr double referenceEpoch = 978307200.0;

using base::json::Json;

// Gives -1 for anything but a hexadecimal digit, which filePath() checks before it combines two
// digits; 'b' and 'B' both give 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

double referenceSeconds(base::WallTime t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count() - referenceEpoch;
}

// Inverse of referenceSeconds(), up to rounding: 0 gives the start of 2001. The bounds are shifted
// by referenceEpoch because it is added back below, so the sum stays within 9.0e9 seconds of 1970.
base::WallTime fromReferenceSeconds(double seconds) {
    // A stored time beyond what the clock can hold (about 292 years either way of 1970) is
    // pinned to its edge rather than overflowing.
    seconds = std::clamp(seconds, -9.0e9 - referenceEpoch, 9.0e9 - referenceEpoch);
    return base::WallTime(std::chrono::duration_cast<base::WallClock::duration>(
        std::chrono::duration<double>(seconds + referenceEpoch)));
}

std::string encode(const LastChats& last) {
    Json map = Json::object();
    for (const auto& [id, chat] : last) {
        Json entry = Json::object();
        entry["url"] = chat.url;
        entry["title"] = chat.title;
        entry["browser"] = chat.browser;
        entry["at"] = referenceSeconds(chat.at);
        map[id] = std::move(entry);
    }
    return base::json::dump(map);
}

// The map is built aside and returned only once its entries have all passed, so a caller never
// gets half of it. An empty object is valid and gives an empty map, not nothing.
std::optional<LastChats> decode(std::string_view text) {
    const auto json = base::json::parse(text);
    if (!json || !json->is_object()) return std::nullopt;
    LastChats last;
    for (const auto& [id, entry] : json->items()) {
        if (!entry.is_object()) return std::nullopt;
        auto url = base::json::textAt(entry, "url");
        auto title = base::json::textAt(entry, "title");
        auto browser = base::json::textAt(entry, "browser");
        auto at = base::json::doubleAt(entry, "at");
        if (!url || !title || !browser || !at) return std::nullopt;
        last[id] =
            LastChat{std::move(*url), std::move(*title), std::move(*browser), fromReferenceSeconds(*at)};
    }
    return last;
}

// `installed` runs parallel to `all`; rows beyond its end count as not installed. The pointers
// lead into `all`, which must outlive the result.
std::vector<const Agent*> shown(const std::vector<Agent>& all, const std::vector<bool>& installed,
                                const LastChats& last) {
    std::vector<const Agent*> out;
    for (std::size_t i = 0; i < all.size() && out.size() < offered; ++i)
        if ((i < installed.size() && installed[i]) || last.contains(all[i].id)) out.push_back(&all[i]);
    if (out.empty())
        for (std::size_t i = 0; i < all.size() && i < 2; ++i)
            out.push_back(&all[i]);
    return out;
}

bool sampleDue(base::WallTime now, base::WallTime lastSample, bool sampling, bool force) {
    // Tested before `force`, so even a forced sample cannot overlap one still running.
    if (sampling) return false;
    if (force) return true;
    // The comparison is strict: exactly 14 seconds after the last start is still too early.
    return std::chrono::duration<double>(now - lastSample).count() > sampleGap;
}

std::string clean(std::string_view title, const Agent& agent) {
    static constexpr std::string_view suffixes[] = {" - Claude",  " | Claude",     " - ChatGPT",
                                                    " | ChatGPT", " - Perplexity", " | Perplexity",
                                                    " - Gemini",  "Gemini - "};
    std::string t(title);
    // Matches are removed wherever they stand, not just at the end, and the search resumes where
    // the text closed up: "Trip - Claude - Claude" becomes "Trip".
    for (std::string_view s : suffixes)
        for (std::size_t at = t.find(s); at != std::string::npos; at = t.find(s, at))
            t.erase(at, s.size());
    t = base::text::trimSpacesAndTabs(t);
    if (t.empty() || t == agent.name) return "Last chat";
    return t;
}

std::optional<Seen> seen(const std::vector<Agent>& all, const LastChats& last, const std::string& url,
                         const std::string& title, const std::string& browser, base::WallTime now) {
    if (!parseWebAddress(url)) return std::nullopt;
    // The first matching service settles the answer, even when that answer is that nothing
    // changed.
    for (const Agent& agent : all) {
        if (!agent.matches(url)) continue;
        std::string cleaned = clean(title, agent);
        // Stored titles are already cleaned, so the cleaned title is compared. The browser is not:
        // the same page seen in another browser leaves the stored entry and its time as they are.
        if (auto it = last.find(agent.id);
            it != last.end() && it->second.url == url && it->second.title == cleaned)
            return std::nullopt;
        return Seen{agent.id, LastChat{url, std::move(cleaned), browser, now}};
    }
    return std::nullopt;
}

// A prompt of 1500 characters still goes into the address; one of 1501, or any for a service
// without `prefill`, takes the clipboard path with the plain start page.
AskPlan ask(const Agent& agent, std::string_view prompt) {
    if (prompt.empty()) return {AskPlan::Path::home, agent.newChat({})};
    if (agent.prefill && !base::text::graphemesExceed(prompt, promptLimit))
        return {AskPlan::Path::address, agent.newChat(prompt)};
    return {AskPlan::Path::clipboard, agent.newChat({})};
}

std::string openingTitle(const Agent& agent) {
    return "Opening " + agent.name;
}

PickTexts pickTexts(std::string_view prompt, std::string_view what) {
    if (prompt.empty()) return {"Which AI?", "Jump back into your last chat."};
    return {"Ask about " + std::string(what), "Opens a new chat with it filled in."};
}

// Counting by grapheme keeps the cut from splitting a character made of several bytes.
std::string selectionWhat(std::string_view text) {
    if (base::text::graphemesExceed(text, whatLimit))
        return "\u201C" + base::text::graphemePrefix(text, whatLimit) + "\u2026\u201D";
    return "\u201C" + std::string(text) + "\u201D";
}

std::string pagePrompt(std::string_view title, std::string_view url) {
    return "Help me with this page: " + std::string(title) + "\n" + std::string(url) + "\n\n";
}

std::string pageWhat(std::string_view title) {
    return title.empty() ? "This page" : std::string(title);
}

// Front::page is returned only when `tabUrl` holds a web address, and Agents::askAboutFront()
// relies on that when it reads the tab.
Front front(const std::vector<Agent>& all, const std::optional<std::string>& tabUrl) {
    if (!tabUrl || !parseWebAddress(*tabUrl)) return Front::selection;
    for (const Agent& agent : all)
        if (agent.matches(*tabUrl)) return Front::selection;
    return Front::page;
}

// The order is the preference: the last chat beats the installed app, which beats the start page.
// On the app path both texts stay empty, and the caller takes the bundle id from the agent.
ResumePlan resume(const Agent& agent, const std::optional<LastChat>& last, bool installed) {
    if (last && parseWebAddress(last->url)) return {ResumePlan::Path::focusTab, last->url, last->browser};
    if (installed) return {ResumePlan::Path::app, {}, {}};
    if (parseWebAddress(agent.home)) return {ResumePlan::Path::home, agent.home, {}};
    return {};
}

bool isFileAddress(std::string_view url) {
    if (url.size() < 5) return false;
    std::string scheme(url.substr(0, 5));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return scheme == "file:";
}

// Files beat texts and texts beat web addresses; the losers are dropped, and only the first text
// or web address is used. A web address, a file address and a text together hand over just the
// file.
HandOff handOff(const std::vector<std::string>& urls, const std::vector<std::string>& texts) {
    HandOff h;
    std::vector<std::string> web;
    for (const std::string& u : urls)
        (isFileAddress(u) ? h.files : web).push_back(u);
    if (!h.files.empty()) {
        h.kind = HandOff::Kind::files;
    } else if (!texts.empty()) {
        h.kind = HandOff::Kind::prompt;
        h.prompt = texts.front();
    } else if (!web.empty()) {
        h.kind = HandOff::Kind::prompt;
        h.prompt = web.front();
    }
    return h;
}

std::optional<std::string> filePath(std::string_view url) {
    if (!isFileAddress(url)) return std::nullopt;
    std::string_view rest = url.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // Query and fragment are cut before the escapes are undone, so a "%3F" in a file name survives
    // as a question mark.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string out;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hexadecimal digits after the percent sign, otherwise the sign is
        // copied as it stands. "%41" gives 4 * 16 + 1 = 65, the letter A.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            out += char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    // An escaped zero byte would end the path early in any C-style call, so such an address is
    // refused.
    if (out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

std::string handTitle(const std::vector<std::string>& files, const Agent& agent) {
    std::string what;
    if (files.size() == 1) {
        std::string path = filePath(files.front()).value_or(files.front());
        // A folder's address may end in a slash; without this, "/a/b/" would give an empty name
        // instead of "b".
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const std::size_t slash = path.rfind('/');
        what = slash == std::string::npos ? path : path.substr(slash + 1);
    } else {
        what = std::to_string(files.size()) + " files";
    }
    return what + " ready for " + agent.name;
}

} // namespace AgentRules
