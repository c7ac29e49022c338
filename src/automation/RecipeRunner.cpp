/*
 * Carries out a recipe step by step and reports once at the end. run dispatches on each step's
 * kind; desk and app steps also record the identifiers they brought up, and a later hideOthers
 * step spares those, so the order of steps changes the result. Failures of desk and app steps are
 * collected and do not stop the remaining steps. openApp maps what the user typed to an installed
 * entry and returns the identifier that the hiding step compares with.
 */
#include "automation/RecipeRunner.h"

#include "automation/AppTable.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "shell/Store.h"
#include "shell/style/Look.h"

#include <QUrl>
#include <algorithm>
#include <vector>

namespace automation {
namespace {

// The length check must come first: without it the subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A name that could reach outside the application lookup, or that no entry can have.
bool refusedName(const std::string& n) {
    if (n.empty() || n.front() == '.') return true;
    return std::any_of(n.begin(), n.end(), [](char c) {
        // Plain char may be signed, and the bytes of non-ASCII letters would then be negative and
        // count as control characters. The cast lets accented names through.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || u < 0x20 || u == 0x7f;
    });
}

// The identifier an installed entry stands for: the table's, else the entry's id.
std::string identifierOf(const platform::DesktopEntry& e) {
    // The first row listing the entry's id wins. Using the table's identifier keeps the result
    // comparable with the bundleID values of running apps in hideOthers.
    for (const platform::IdentityRow& r : appTable().rows())
        if (std::find(r.desktopIds.begin(), r.desktopIds.end(), e.id) != r.desktopIds.end()) return r.id;
    return e.id;
}

} // namespace

RecipeRunner::RecipeRunner(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

std::string RecipeRunner::describe(const Recipe& recipe) const {
    return recipes::describe(recipe);
}

std::optional<std::string> RecipeRunner::stepUrl(const std::string& value) {
    const std::string text = value.find("://") == std::string::npos ? "https://" + value : value;
    // Strict parsing rejects malformed text instead of repairing it, so the text returned below is
    // the same text that was checked.
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) return std::nullopt;
    // The app's own links could run this recipe again forever, or change the settings.
    if (url.scheme().compare(QStringLiteral("tulo"), Qt::CaseInsensitive) == 0) return std::nullopt;
    return text;
}

void RecipeRunner::run(const Recipe& recipe) {
    // Identifiers brought up so far. An app step placed after a hideOthers step is not in here yet
    // when the hiding happens.
    std::set<std::string> kept;
    std::vector<std::string> errors;
    bool deskResumed = false;
    for (const RecipeStep& step : recipe.steps) {
        const std::string v = recipes::trimmed(step.value);
        const std::string& kind = step.kind;
        if (kind == "workspace") {
            if (auto desk = d_.store().workspaceNamed(v)) {
                for (const AppRecord& a : desk->apps)
                    kept.insert(a.bundleID);
                // The browsers of the saved tabs count as part of the desk, even when they are not
                // among its apps.
                for (const TabRecord& t : desk->tabs)
                    kept.insert(t.browser);
                d_.desks.restore(*desk, false, false);
                deskResumed = true;
            } else {
                errors.push_back("No desk called " + v + " yet. Freeze one with ⌃⌥Z.");
            }
        } else if (kind == "app") {
            if (auto id = openApp(v))
                kept.insert(*id);
            else
                errors.push_back("Couldn't find " + v);
        } else if (kind == "url") {
            // A refused address is skipped without an entry in errors, so the recipe can still
            // report success.
            if (auto url = stepUrl(v); url && d_.openUrl) d_.openUrl(*url);
        } else if (kind == "focus") {
            d_.focus.start(recipes::focusMinutes(v, d_.hub.config().focusMinutes), false);
        } else if (kind == "shortcut") {
            d_.keys.press(v);
        } else if (kind == "mute") {
            d_.onAir.setMuted(recipes::mutes(v));
        } else if (kind == "awake") {
            d_.awake.start(recipes::awakeHours(v));
        } else if (kind == "hideOthers") {
            hideOthers(kept);
        }
    }
    d_.hub.feel(Mood::happy);
    // One message at most. With several failures the first is shown, and a failure is reported
    // even if a desk was resumed; the desk only silences the success message.
    if (!errors.empty())
        d_.hub.say(recipe.name, errors.front(), recipe.symbol, Look::red(), 5);
    else if (!deskResumed)
        d_.hub.say(recipe.name, describe(recipe), recipe.symbol, std::nullopt, 3);
}

std::optional<std::string> RecipeRunner::openApp(const std::string& n) {
    if (refusedName(n)) return std::nullopt;
    // A dotted text that is not installed as an identifier is not refused yet; it goes on to the
    // name search, since a name may contain a dot too.
    if (n.find('.') != std::string::npos && !endsWith(n, ".app") && d_.apps.installed(n)) {
        d_.apps.launch(n, {});
        return n;
    }
    // "Files.app" loses its last four characters and is looked up as "Files". Both sides of the
    // comparison are folded the same way.
    const std::string wanted = base::text::fold(endsWith(n, ".app") ? n.substr(0, n.size() - 4) : n);
    // An empty text would match an entry whose id or name also folds to nothing.
    if (wanted.empty()) return std::nullopt;
    for (const platform::DesktopEntry& e : d_.apps.installedEntries()) {
        if (e.type != "Application" || e.hidden) continue;
        const bool named = base::text::fold(e.id) == wanted ||
                           std::any_of(e.names.begin(), e.names.end(), [&](const std::string& name) {
                               return base::text::fold(name) == wanted;
                           });
        if (!named) continue;
        const std::string id = identifierOf(e);
        // A matching entry whose identifier cannot be launched is passed over, and the search goes
        // on with the next entry.
        if (!d_.apps.installed(id)) continue;
        d_.apps.launch(id, {});
        return id;
    }
    return std::nullopt;
}

// Takes the set by value because it may add to it, leaving the caller's record for later steps
// unchanged.
void RecipeRunner::hideOthers(std::set<std::string> keeping) {
    // Nothing was brought up before this step, or no app was found, so the app in front is the one
    // to spare. Otherwise the app in front is hidden too unless it is in the set.
    if (keeping.empty()) {
        const auto front = d_.apps.frontmost();
        keeping.insert(front ? front->bundleID : std::string());
    }
    for (const platform::ListedApp& a : d_.apps.runningApps()) {
        if (!a.regular) continue;
        if (a.bundleID == d_.ownBundleID || a.bundleID == "com.apple.finder" || keeping.count(a.bundleID))
            continue;
        d_.apps.hide(a);
    }
}

} // namespace automation
