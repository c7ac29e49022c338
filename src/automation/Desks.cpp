/*
 * Captures the running apps, their window frames and the open browser pages as a stored desk, and
 * later replays that desk. Saving runs from snapshotApps through the asynchronous tab read to
 * save, which writes the store and then reports. Restoring unhides or launches apps, reopens pages
 * and hides others at once, and leaves window placement and the report to a scheduled callback.
 * Data for one run travels in lambda captures, and callbacks that come back to this object hold a
 * QPointer so that they do nothing once it is destroyed.
 */
#include "automation/Desks.h"

#include "automation/BrowserScripts.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "shell/Store.h"
#include "shell/style/Look.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace automation {

Desks::Desks(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

void Desks::freezePrompt() {
    // The app to give the focus back to once the prompt is answered.
    const auto front = d_.apps.frontmost();
    // Stays empty when no app is in front, which reactivate takes as nothing to do.
    const std::string frontID = front ? front->bundleID : std::string();
    std::vector<AppRecord> apps = snapshotApps();
    QPointer<Desks> self(this);
    d_.allTabs([self, frontID, apps = std::move(apps)](const std::vector<TabRecord>& tabs) {
        if (!self) return;
        self->d_.hub.collapse();
        const std::string suggestion = desks::suggestName(self->d_.store().workspaces());
        self->ask("Freeze this desk", desks::summary(apps, tabs), suggestion, "Freeze",
                  [self, frontID, apps, tabs](std::optional<std::string> name) {
                      if (!self) return;
                      // The name is looked up when the prompt is answered, not when it opens.
                      // Typing the name of a stored desk therefore updates that desk, while
                      // another name makes a new one.
                      if (name) self->save(*name, apps, tabs, self->d_.store().workspaceNamed(*name));
                      // Runs after a cancel too, so focus goes back whatever the answer was.
                      self->reactivate(frontID);
                  });
    });
}

void Desks::freeze(const std::string& name, const Workspace& into) {
    // The explicit optional selects the other overload; passing the desk as it is would call this
    // one again without end.
    freeze(name, std::optional<Workspace>(into));
}

// Saves without a prompt. With no desk in `into`, save makes a fresh id and does not look the name
// up first.
void Desks::freeze(const std::string& name, const std::optional<Workspace>& into) {
    std::vector<AppRecord> apps = snapshotApps();
    QPointer<Desks> self(this);
    d_.allTabs([self, name, into, apps = std::move(apps)](const std::vector<TabRecord>& tabs) {
        if (self) self->save(name, apps, tabs, into);
    });
}

void Desks::renamePrompt(const Workspace& desk) {
    d_.hub.collapse();
    QPointer<Desks> self(this);
    // Captures a copy of the id because the caller's desk may be gone by the time the prompt is
    // answered.
    ask("Rename desk", "", desk.name, "Rename", [self, id = desk.id](std::optional<std::string> name) {
        if (self && name) self->d_.store().rename(id, *name);
    });
}

void Desks::keepFrontDocument() {
    // Access is asked for and the call ends there, so the user has to repeat the action after
    // granting it.
    if (!d_.trust || !d_.trust()) {
        if (d_.askForAccess) d_.askForAccess();
        return;
    }
    const auto front = d_.apps.frontmost();
    if (!front) return;
    if (const auto file = d_.frontDocument ? d_.frontDocument() : std::nullopt; file && d_.keep) {
        d_.keep({*file}, front->name);
        return;
    }
    d_.hub.say("This window has no file", "Try dragging it onto the notch instead.", "doc");
}

std::vector<AppRecord> Desks::snapshotApps() {
    // A missing trust callback counts as no access. Apps are then recorded with no windows, since
    // frames cannot be read.
    const bool trusted = d_.trust && d_.trust();
    std::vector<AppRecord> out;
    for (const platform::ListedApp& app : d_.apps.runningApps()) {
        if (!app.regular || app.hidden || app.bundleID.empty()) continue;
        if (app.bundleID == d_.ownBundleID) continue;
        std::vector<WindowRecord> windows;
        if (trusted) {
            windows = readWindows(app);
            // A browser whose windows are all minimised still joins, so its pages can come back.
            if (windows.empty() && (app.bundleID == finder || !::Browsers::isBrowser(app.bundleID))) continue;
        } else if (app.bundleID == finder) {
            continue;
        }
        out.push_back(
            {app.bundleID, desks::capped(app.name.empty() ? app.bundleID : app.name), std::move(windows)});
    }
    return out;
}

std::vector<WindowRecord> Desks::readWindows(const platform::ListedApp& app) {
    std::vector<WindowRecord> out;
    // Counts normal windows before the minimised and size tests, so skipped ones use up the limit.
    // With nine normal windows of which the first three are minimised, at most five are recorded
    // and the ninth is not looked at.
    std::size_t seen = 0;
    for (const platform::AppWindow& w : app.windows) {
        if (!w.normal) continue;
        if (++seen > desks::windowLimit) break;
        if (w.minimised || !w.frame) continue;
        // Both comparisons are strict: a window exactly 80 wide is dropped, one of 81 by 61 is
        // kept.
        if (!(w.frame->width > desks::minWidth && w.frame->height > desks::minHeight)) continue;
        out.push_back({w.frame->x, w.frame->y, w.frame->width, w.frame->height, desks::capped(w.title)});
    }
    return out;
}

// Applies the same "normal" test as readWindows, but keeps minimised and small windows, so these
// can also receive a saved frame.
std::vector<platform::AppWindow> Desks::axWindows(const std::string& bundleID) {
    std::vector<platform::AppWindow> out = d_.apps.windows(bundleID);
    out.erase(std::remove_if(out.begin(), out.end(), [](const platform::AppWindow& w) { return !w.normal; }),
              out.end());
    return out;
}

void Desks::ask(const std::string& title, const std::string& info, const std::string& value,
                const std::string& button, std::function<void(std::optional<std::string>)> done) {
    Prompt::Request request;
    request.title = title;
    request.info = info;
    request.value = value;
    request.buttons = {button, "Cancel"};
    d_.ask(std::move(request), [done = std::move(done)](std::optional<Prompt::Answer> a) {
        if (!done) return;
        // Only button 0 confirms. A cancel, a missing answer and a name that trims to nothing all
        // reach the caller as nullopt, so it has one case to handle.
        if (!a || a->button != 0)
            done(std::nullopt);
        else
            done(desks::deskName(a->text));
    });
}

void Desks::save(const std::string& name, const std::vector<AppRecord>& apps,
                 const std::vector<TabRecord>& tabs, const std::optional<Workspace>& into) {
    const std::vector<std::string> tabless = desks::browsersWithoutTabs(apps, tabs);
    // A browser without tabs brings a warning but does not stop the save. Only the first such
    // browser is named, and the generic wording stays if it has quit since the snapshot.
    if (!tabless.empty()) {
        std::string shown = "your browser";
        for (const platform::ListedApp& a : d_.apps.runningApps())
            if (a.bundleID == tabless.front() && !a.name.empty()) {
                shown = a.name;
                break;
            }
        Hub& hub = d_.hub;
        // This desktop has no settings page that grants reading tabs: the button only dismisses.
        hub.show(IslandAlert("exclamationmark.triangle.fill", Look::red(),
                             "Couldn't read " + shown + "'s tabs",
                             "Allow Tulo under Privacy & Security > Automation, then freeze again.",
                             {AlertAction("Open settings", true, [&hub] { hub.dismissAlert(); })}, 9));
    }
    const isodate::Time now = isodate::from(d_.scheduler.now());
    Workspace desk;
    if (into) {
        // Starts from the stored desk so that its id, creation time and other fields survive; only
        // the name, update time, apps and tabs are replaced below.
        desk = *into;
    } else {
        desk.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        desk.createdAt = now;
        desk.schemaVersion = 1;
    }
    desk.name = name;
    desk.updatedAt = now;
    desk.apps = apps;
    desk.tabs = tabs;
    // Tab titles arrive uncut, unlike app names and window titles, which were capped during the
    // snapshot.
    for (TabRecord& t : desk.tabs)
        t.title = desks::capped(t.title);
    d_.store().upsert(desk);
    d_.sounds.play("Pop");
    d_.hub.flare(HaloKind::calm);
    d_.hub.feel(Mood::happy);
    d_.hub.say((into ? "Updated " : "Froze ") + name, desks::summary(apps, tabs), "snowflake");
}

void Desks::reactivate(const std::string& bundleID) {
    if (!bundleID.empty() && bundleID != d_.ownBundleID) d_.apps.activate(bundleID);
}

void Desks::restore(const Workspace& desk, std::optional<bool> hideOthers, bool quiet) {
    d_.hub.collapse();
    if (d_.resumed) d_.resumed(desk);
    // Shared because the counts gathered here are read by the delayed callback, after this method
    // has returned.
    auto outcome = std::make_shared<desks::Outcome>();
    std::set<std::string> kept;
    for (const AppRecord& a : desk.apps)
        kept.insert(a.bundleID);
    // A browser may appear only in the tabs; without this it would be hidden just after its pages
    // were reopened.
    for (const TabRecord& t : desk.tabs)
        kept.insert(t.browser);

    for (const AppRecord& a : desk.apps) {
        if (a.bundleID == d_.ownBundleID) continue;
        if (d_.apps.isRunning(a.bundleID)) {
            d_.apps.unhide(a.bundleID);
            ++outcome->apps;
        } else if (d_.apps.installed(a.bundleID)) {
            // Counted when asked for: a launch is never waited for.
            d_.apps.launch(a.bundleID, {});
            ++outcome->apps;
        } else {
            outcome->missing.push_back(a.name);
        }
    }

    // Keeps browsers in the order the desk first mentions them, which iterating the map would lose
    // by sorting on the id.
    std::vector<std::string> browsers;
    std::map<std::string, std::vector<std::string>> pages;
    for (const TabRecord& t : desk.tabs) {
        if (!pages.count(t.browser)) browsers.push_back(t.browser);
        pages[t.browser].push_back(t.url);
    }
    for (const std::string& b : browsers) {
        if (d_.reopen) d_.reopen(pages[b], b);
        outcome->tabs += int(pages[b].size());
    }

    // An explicit argument wins over the setting, which applies only when the caller passes
    // nothing.
    if (hideOthers.value_or(d_.hub.config().hideOthersOnRestore))
        for (const platform::ListedApp& a : d_.apps.runningApps()) {
            if (!a.regular) continue;
            if (a.bundleID == d_.ownBundleID || a.bundleID == finder || kept.count(a.bundleID)) continue;
            d_.apps.hide(a);
        }

    QPointer<Desks> self(this);
    // The desk is captured by value, as the caller's reference may not last through the delay.
    d_.scheduler.after(placeDelay, [self, desk, quiet, outcome] {
        if (!self) return;
        Desks& s = *self;
        outcome->placed = s.placeWindows(desk.apps);
        // Only the first app other than this one is considered for the front; if it is not running
        // yet, no later one is tried.
        const auto first = std::find_if(desk.apps.begin(), desk.apps.end(),
                                        [&](const AppRecord& a) { return a.bundleID != s.d_.ownBundleID; });
        if (first != desk.apps.end() && s.d_.apps.isRunning(first->bundleID))
            s.d_.apps.activate(first->bundleID);
        // Quiet suppresses the report alone; windows have been placed and the app activated by
        // now.
        if (quiet) return;
        const std::size_t inTray = s.d_.store().items(desk.id).size();
        std::vector<AlertAction> actions;
        Hub& hub = s.d_.hub;
        if (inTray > 0)
            actions.emplace_back("Open tray", true, [&hub, id = desk.id] {
                hub.dismissAlert();
                hub.setTrayFilter(id);
                hub.open(true, Tab::tray);
            });
        hub.feel(Mood::happy, 2);
        hub.flare(HaloKind::spectrum);
        hub.show(IslandAlert("sun.max.fill", hub.accent(), desk.name + " is back",
                             desks::restoreDetail(*outcome, inTray), std::move(actions), 6, std::nullopt,
                             std::nullopt, std::nullopt, std::string("Glass")));
    });
}

int Desks::placeWindows(const std::vector<AppRecord>& apps) {
    if (!d_.trust || !d_.trust() || apps.empty()) return 0;
    int placed = 0;
    for (const AppRecord& a : apps) {
        if (a.windows.empty() || !d_.apps.isRunning(a.bundleID)) continue;
        std::vector<platform::AppWindow> live = axWindows(a.bundleID);
        for (const WindowRecord& saved : a.windows) {
            std::vector<geo::Rect> screens;
            for (const platform::ScreenDescription& s : d_.screens.screens())
                screens.push_back(s.frame);
            // A frame that is off the present screens is skipped before a live window is chosen,
            // leaving that window for a later record.
            if (screens.empty() || !desks::onScreen(saved, screens)) continue;
            // Rebuilt for each saved window so that the picked index still fits `live` after an
            // erase.
            std::vector<std::string> titles;
            titles.reserve(live.size());
            for (const platform::AppWindow& w : live)
                titles.push_back(w.title);
            const auto pick = desks::pickWindow(saved.title, titles);
            if (!pick) continue;
            const std::uint32_t id = live[*pick].id;
            // Each live window is used once. For saved titles "B" and "X" with live "A" and "B",
            // the first takes "B" and the second falls back to "A". The id is copied beforehand
            // because the erase shifts the elements.
            live.erase(live.begin() + std::ptrdiff_t(*pick));
            d_.apps.place(id, {saved.x, saved.y, saved.w, saved.h});
            ++placed;
        }
    }
    return placed;
}

} // namespace automation
