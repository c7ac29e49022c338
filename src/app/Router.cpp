/*
 * Parses an address and sends it to the part of the program that serves its route. `Router::open`
 * calls `Link::read` first and drops anything not marked `ours`; the private methods then pull
 * their arguments out of the still encoded query with `Link::value`, which decodes one item at a
 * time. Missing or undecodable arguments mostly end a route silently. Setup and crew questions
 * finish later, in callbacks that hold references to the hub and the crew client, so both must
 * outlive the alerts.
 */
#include "app/Router.h"

#include "app/SetupOffer.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "island/services/Neighbours.h"
#include "shell/Recipe.h"
#include "shell/TuloConfig.h"
#include "shell/Workspace.h"

#include <cctype>

namespace {

// The cast matters: the <cctype> functions are undefined for negative values other than EOF, which
// a plain char from 0x80 up can be.
bool schemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '/')
        s.remove_suffix(1);
    return s;
}

} // namespace

// Until the scheme has matched, each early return hands back a link with `ours` false and an empty
// route and query.
Link Link::read(std::string_view raw) {
    Link link;
    const std::size_t colon = raw.find(':');
    if (colon == std::string_view::npos || colon == 0) return link;
    const std::string_view scheme = raw.substr(0, colon);
    if (std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) return link;
    for (char c : scheme)
        if (!schemeChar(c)) return link;
    std::string lowered(scheme);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered != "tulo") return link;
    link.ours = true;

    std::string_view rest = raw.substr(colon + 1);
    // The fragment is cut before the query is looked for, so a "?" after "#" does not start a
    // query.
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::string_view path = rest;
    if (const std::size_t q = rest.find('?'); q != std::string_view::npos) {
        link.query = std::string(rest.substr(q + 1));
        path = rest.substr(0, q);
    }
    std::string host;
    if (path.substr(0, 2) == "//") {
        path.remove_prefix(2);
        const std::size_t end = path.find('/');
        std::string_view authority = path.substr(0, end);
        // Without a "/" after the host there is no path; `end` is then npos and must not be used
        // as an offset.
        path = end == std::string_view::npos ? std::string_view() : path.substr(end);
        // The host alone: a user name before "@" or a port after ":" is not part of the route.
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        if (const std::size_t port = authority.rfind(':'); port != std::string_view::npos)
            authority = authority.substr(0, port);
        host = std::string(authority);
    }
    link.route = std::string(trimSlashes(host + std::string(path)));
    return link;
}

// Copies plain runs whole and turns each escape into one byte. UTF-8 is checked on the finished
// text, not per escape, because one character can span several: "%C3%A9" is two bytes but a single
// letter.
std::optional<std::string> Link::percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool high = false; // only bytes from 0x80 up can break UTF-8
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t pct = text.find('%', i);
        const std::string_view run =
            text.substr(i, pct == std::string_view::npos ? std::string_view::npos : pct - i);
        out.append(run);
        for (char c : run)
            high = high || static_cast<unsigned char>(c) >= 0x80;
        if (pct == std::string_view::npos) break;
        // Both digits must lie inside the text. In "a%4" the "%" is at 1, and 1 + 2 reaches the
        // size of 3, so the whole text is refused.
        if (pct + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[pct + 1]);
        const int lo = hexDigit(text[pct + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example, "%C3" gives 12 * 16 + 3 = 195, which sets `high` and so asks for the UTF-8
        // check.
        const int byte = hi * 16 + lo;
        high = high || byte >= 0x80;
        out.push_back(static_cast<char>(byte));
        i = pct + 3;
    }
    if (high && !base::text::isValidUtf8(out)) return std::nullopt;
    return out;
}

// Items are split at "&" and "=" before decoding, so an encoded "%26" stays inside its value. The
// first item with the name settles the result: "a=1&a=2" gives "1", and a bad first value is not
// replaced by a later one.
std::optional<std::string> Link::value(std::string_view name) const {
    std::string_view q = query;
    while (true) {
        const std::size_t amp = q.find('&');
        const std::string_view item = q.substr(0, amp);
        const std::size_t eq = item.find('=');
        const std::optional<std::string> itemName = percentDecoded(item.substr(0, eq));
        if (itemName && *itemName == name) {
            if (eq == std::string_view::npos) return std::nullopt;
            return percentDecoded(item.substr(eq + 1));
        }
        if (amp == std::string_view::npos) return std::nullopt;
        q.remove_prefix(amp + 1);
    }
}

Router::Router(Deps deps) : d_(std::move(deps)) {}

// For example, "ab-12 cd" becomes "AB12CD", which has the six characters that `crew` looks for.
std::string Router::cleanCrewCode(std::string_view code) {
    std::string out;
    for (char c : code)
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

void Router::open(std::string_view raw) {
    const Link link = Link::read(raw);
    if (!link.ours) return;
    if (link.route == "setup") {
        setup(link);
    } else if (link.route == "open") {
        d_.hub.open(true);
    } else if (link.route == "recipe") {
        recipe(link);
    } else if (link.route == "crew") {
        crew(link);
    } else if (link.route == "desk") {
        desk(link);
    } else {
        // Other routes go on with the full raw address, because the watch does its own reading.
        d_.watch.handle(std::string(raw));
    }
}

void Router::setup(const Link& link) {
    const std::optional<std::string> code = link.value("c");
    if (!code) return;
    // The link carries the bare payload, without the "tulo1:" prefix that `fromSetupCode` expects.
    std::optional<TuloConfig> record = TuloConfig::fromPayload(*code);
    if (!record) return;
    // Any page can open this address: the settings change only when the user says so.
    Hub& hub = d_.hub;
    offerSetup(hub, *record, [&hub](const TuloConfig& r) {
        hub.apply(r);
        hub.feel(Mood::happy, 3);
        hub.say("Setup applied", std::to_string(r.recipes.size()) + " recipes. Tap the notch to see it.",
                "wand.and.stars");
    });
}

void Router::recipe(const Link& link) {
    // The wanted name is lower-cased once and compared with each recipe's lower-cased name or its
    // id as stored. The first match in settings order runs and ends the search.
    const std::string wanted = base::text::lower(link.value("name").value_or(std::string()));
    for (const Recipe& r : d_.hub.config().recipes) {
        if (base::text::lower(r.name) == wanted || r.id == wanted) {
            d_.recipes.run(r);
            return;
        }
    }
}

void Router::crew(const Link& link) {
    const std::optional<std::string> code = link.value("code");
    if (!code) return;
    const std::string clean = cleanCrewCode(*code);
    // A code the crew client refuses needs no question: it says why itself.
    if (clean.size() != 6) {
        d_.crew.join(*code);
        return;
    }
    Hub& hub = d_.hub;
    services::Crew& crew = d_.crew;
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", false, [&hub] { hub.dismissAlert(); });
    // The code is copied because `link` is gone by the time a button is pressed. `join` gets the
    // text as it came; the cleaned form serves the length check and the question.
    actions.emplace_back("Join", true, [&hub, &crew, code = *code] {
        hub.dismissAlert();
        crew.join(code);
    });
    hub.show(IslandAlert("person.3.fill", hub.accent(), "Join crew " + clean + "?",
                         "Only names, buddies and work minutes are shared.", std::move(actions),
                         offerSeconds));
}

void Router::desk(const Link& link) {
    const std::string wanted = link.value("name").value_or(std::string());
    // Calling an empty std::function throws, so a router built without a desk lookup ignores this
    // route.
    if (!d_.deskNamed) return;
    if (std::optional<Workspace> found = d_.deskNamed(wanted)) d_.desks.restore(*found, std::nullopt, false);
}
