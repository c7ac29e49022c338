/*
 * Holds the rules for saved desks and recipes as plain functions over values: they word summaries,
 * clean typed names, match saved windows to live ones and read the text values of recipe steps.
 * Unreadable input gives nothing or a fallback, and numbers are clamped to a range. The one-line
 * recipe description reuses the host and mute readers, so its wording follows their reading of a
 * value.
 */
#include "automation/DeskRules.h"

#include "automation/BrowserScripts.h"
#include "base/Text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

namespace automation::desks {
namespace {

std::string counted(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

} // namespace

// The app count is shown even at zero, while windows and tabs appear only when there are some: "2
// apps · 1 window".
std::string summary(const std::vector<AppRecord>& apps, const std::vector<TabRecord>& tabs) {
    std::string out = counted(apps.size(), "app");
    std::size_t windows = 0;
    for (const AppRecord& a : apps)
        windows += a.windows.size();
    if (windows > 0) out += " · " + counted(windows, "window");
    if (!tabs.empty()) out += " · " + counted(tabs.size(), "tab");
    return out;
}

// Names are compared without regard to case, so a desk called "work" uses up "Work". Five desks
// holding all five names give "Desk 6".
std::string suggestName(const std::vector<Workspace>& desks) {
    static const std::array<const char*, 5> names{"University", "Build", "Personal", "Work", "Side project"};
    std::set<std::string> taken;
    for (const Workspace& w : desks)
        taken.insert(base::text::lower(w.name));
    for (const char* n : names)
        if (!taken.count(base::text::lower(n))) return n;
    return "Desk " + std::to_string(desks.size() + 1);
}

std::optional<std::string> deskName(std::string_view typed) {
    using base::text::Space;
    // Trimming comes first so that leading blanks don't use up the limit, and again after the cut,
    // which may leave a blank at the end. Cutting by grapheme keeps a visible character whole.
    const std::string once = base::text::trim(typed, Space::whitespaceAndNewlines);
    std::string name =
        base::text::trim(base::text::graphemePrefix(once, nameLimit), Space::whitespaceAndNewlines);
    if (name.empty()) return std::nullopt;
    return name;
}

std::string capped(std::string s) {
    if (s.size() <= textLimit) return s;
    std::size_t n = textLimit;
    // s[n] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut moves
    // back, so it lands where a character starts: if the limit falls on the second byte of "é",
    // the whole letter goes and the result is one byte shorter than the limit.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

std::vector<std::string> browsersWithoutTabs(const std::vector<AppRecord>& apps,
                                             const std::vector<TabRecord>& tabs) {
    std::vector<std::string> out;
    for (const AppRecord& a : apps) {
        if (!::Browsers::isBrowser(a.bundleID)) continue;
        if (std::none_of(tabs.begin(), tabs.end(),
                         [&](const TabRecord& t) { return t.browser == a.bundleID; }))
            out.push_back(a.bundleID);
    }
    return out;
}

std::string restoreDetail(const Outcome& o, std::size_t trayCount) {
    std::string out = std::to_string(o.apps) + " apps · " + std::to_string(o.tabs) + " tabs";
    if (o.placed > 0) out += " · " + std::to_string(o.placed) + " windows in place";
    if (trayCount > 0) out += " · " + std::to_string(trayCount) + " in the tray";
    // Only the first two missing apps are named, which keeps the line short.
    if (!o.missing.empty()) {
        out += " · not installed: " + o.missing[0];
        if (o.missing.size() > 1) out += ", " + o.missing[1];
    }
    return out;
}

bool onScreen(const WindowRecord& saved, const std::vector<geo::Rect>& screens) {
    if (screens.empty()) return false;
    // The first screen counts as the primary one, and its height turns the others over: with a
    // primary 1080 high, a screen whose maxY is 1980 has its top at -900.
    const double primaryHeight = screens.front().height;
    for (const geo::Rect& s : screens) {
        // The screen in the saved frames' space: y down from the primary screen's top.
        const double top = primaryHeight - s.maxY();
        // Width and height of the overlap; either is negative when the two lie apart, which fails
        // the test below. One screen alone has to show enough of the window, as parts on two
        // screens aren't added up.
        const double w = std::min(s.maxX(), saved.x + saved.w) - std::max(s.x, saved.x);
        const double h = std::min(top + s.height, saved.y + saved.h) - std::max(top, saved.y);
        if (w > onScreenWidth && h > onScreenHeight) return true;
    }
    return false;
}

// The first exact title match wins, otherwise the first live window. An empty saved title is not
// compared, so it doesn't pick out an untitled window.
std::optional<std::size_t> pickWindow(const std::string& savedTitle,
                                      const std::vector<std::string>& liveTitles) {
    if (liveTitles.empty()) return std::nullopt;
    if (!savedTitle.empty())
        for (std::size_t i = 0; i < liveTitles.size(); ++i)
            if (liveTitles[i] == savedTitle) return i;
    return 0;
}

} // namespace automation::desks

namespace automation::recipes {

std::string trimmed(std::string_view value) {
    return base::text::trim(value, base::text::Space::whitespace);
}

// Reads a whole number of minutes. "25m" or an empty text gives the fallback, "-5" gives 1 and
// "500" gives 240; the fallback is clamped to the same range.
int focusMinutes(std::string_view v, long long fallback) {
    long long minutes = fallback;
    std::string_view digits = v;
    bool negative = false;
    // The sign is taken off by hand because from_chars doesn't accept a leading plus.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    const bool plain = !digits.empty() &&
                       std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    long long read = 0;
    if (plain) {
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
        // Too many digits is not a number either.
        if (err == std::errc() && end == digits.data() + digits.size()) minutes = negative ? -read : read;
    }
    return int(std::clamp<long long>(minutes, 1, 240));
}

std::optional<double> awakeHours(std::string_view v) {
    std::string_view s = v;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Splitting at the first point leaves any second one in frac, where the digit test refuses it:
    // "1.2.3" gives nothing.
    const std::size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    auto digitsOnly = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only digits and one point: no "nan", "inf", hexadecimal or exponents, so the value is finite.
    if ((whole.empty() && frac.empty()) || !digitsOnly(whole) || !digitsOnly(frac)) return std::nullopt;
    // A missing side is filled with a zero, so ".5" is read as "0.5" and "2." as "2.0"; a lone
    // point was refused above. In range, "20" then becomes 12 and "-3" becomes 0.25.
    const std::string plain =
        std::string(whole.empty() ? "0" : whole) + "." + std::string(frac.empty() ? "0" : frac);
    double h = 0;
    auto [end, err] = std::from_chars(plain.data(), plain.data() + plain.size(), h, std::chars_format::fixed);
    // More digits than a double can hold give nothing, not the upper limit.
    if (err != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return std::clamp(negative ? -h : h, 0.25, 12.0);
}

// Anything but "off" mutes, an empty value included; case and surrounding blanks don't matter, so
// " OFF " unmutes.
bool mutes(std::string_view value) {
    return base::text::lower(trimmed(value)) != "off";
}

std::optional<std::string> host(std::string_view url) {
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return std::nullopt;
    const std::string_view scheme = url.substr(0, sep);
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(scheme.front())) return std::nullopt;
    for (char c : scheme)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    std::string_view authority = url.substr(sep + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view h;
    // A bracketed IPv6 address has colons of its own, so it is read up to the bracket and not to
    // the first colon: "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        h = authority.substr(1, close - 1);
    } else {
        h = authority.substr(0, authority.find(':'));
    }
    if (h.empty()) return std::nullopt;
    std::string out(h);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

// Values are shown as written, not as they would be clamped: a focus step of "500" reads "focus
// 500m", although focusMinutes limits it to 240. An address without a readable host is shown
// whole, and an unknown kind by its own name.
std::string describe(const Recipe& recipe) {
    std::string out;
    for (const RecipeStep& s : recipe.steps) {
        const std::string& v = s.value;
        std::string part;
        if (s.kind == "workspace")
            part = "open " + v;
        else if (s.kind == "app" || s.kind == "shortcut")
            part = v;
        else if (s.kind == "url")
            part = host(v).value_or(v);
        else if (s.kind == "focus")
            part = "focus " + v + "m";
        else if (s.kind == "mute")
            part = mutes(v) ? "mute" : "unmute";
        else if (s.kind == "awake")
            part = "awake " + v + "h";
        else if (s.kind == "hideOthers")
            part = "hide the rest";
        else
            part = s.kind;
        if (!out.empty()) out += " · ";
        out += part;
    }
    return out;
}

} // namespace automation::recipes
