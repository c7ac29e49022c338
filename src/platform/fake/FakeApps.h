/*
 * Plays the desktop's applications from public fields that a test fills in, and records what the
 * code under test asks for. Requests such as activating by id, launching or hiding are only noted
 * down and do not change which apps count as running or frontmost. Two calls do change state:
 * placing a window updates its frame in the listing, and the activate() overload taking a
 * RunningApp moves the front app and tells the handler. The fields are independent, so a test must
 * set each one that its subject reads.
 */
#pragma once
#include "platform/Apps.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace platform {

class FakeApps final : public Apps {
public:
    std::optional<RunningApp> front;
    std::set<std::string> running;
    std::map<std::string, std::vector<std::string>> titles;
    std::map<std::string, DesktopEntry> entries;
    // Counts every registration, including one that replaces the handler or passes an empty one.
    int handlersSet = 0;

    std::optional<RunningApp> frontmost() override { return front; }
    void setActivationHandler(std::function<void(const RunningApp&)> handler) override {
        handler_ = std::move(handler);
        ++handlersSet;
    }
    // An app counts as running through either source, so a test may fill just the plain id set or
    // the detailed listing.
    bool isRunning(const std::string& bundleID) override {
        return running.count(bundleID) > 0 ||
               std::any_of(listed.begin(), listed.end(),
                           [&](const ListedApp& a) { return a.bundleID == bundleID; });
    }
    std::vector<std::string> windowTitles(const std::string& bundleID) override {
        auto it = titles.find(bundleID);
        return it == titles.end() ? std::vector<std::string>{} : it->second;
    }
    std::vector<std::string> activated; // what activate() was asked for, in order
    // Records the request even when it fails. The front app stays as it was and no handler runs; a
    // test that wants the switch calls the other overload.
    bool activate(const std::string& bundleID) override {
        activated.push_back(bundleID);
        return running.count(bundleID) > 0;
    }
    std::optional<DesktopEntry> entry(const std::string& bundleID) override {
        auto it = entries.find(bundleID);
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }

    // Running apps and their windows; what launch, hide, unhide and place were asked, in order.
    std::vector<ListedApp> listed;
    std::set<std::string> installable;
    std::vector<DesktopEntry> entryList;
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;
    std::vector<std::string> hidden, unhidden;
    std::vector<std::pair<std::uint32_t, geo::Rect>> placed;

    std::vector<ListedApp> runningApps() override { return listed; }
    std::vector<AppWindow> windows(const std::string& bundleID) override {
        for (const ListedApp& a : listed)
            if (a.bundleID == bundleID) return a.windows;
        return {};
    }
    bool installed(const std::string& bundleID) override { return installable.count(bundleID) > 0; }
    // Runs after the launch is recorded and before its result is worked out, so it can add the app
    // to the listing or change `installable` and thereby the answer.
    std::function<void(const std::string&)> launching; // runs during a launch
    bool launch(const std::string& bundleID, const std::vector<std::string>& urls) override {
        launched.emplace_back(bundleID, urls);
        if (launching) launching(bundleID);
        return installable.count(bundleID) > 0;
    }
    // Falls back to the name, so an app without a bundle id still leaves a recognisable entry.
    void hide(const ListedApp& app) override {
        hidden.push_back(app.bundleID.empty() ? app.name : app.bundleID);
    }
    void unhide(const std::string& bundleID) override { unhidden.push_back(bundleID); }
    bool place(std::uint32_t window, const geo::Rect& frame) override {
        // Iterates by reference so that the new frame lands in `listed` and later windows() calls
        // return it. An unknown window id is not recorded and gives false.
        for (ListedApp& a : listed)
            for (AppWindow& w : a.windows)
                if (w.id == window) {
                    placed.emplace_back(window, frame);
                    w.frame = frame;
                    return true;
                }
        return false;
    }
    std::vector<DesktopEntry> installedEntries() override { return entryList; }

    // Makes the app active, as the window manager would.
    void activate(const RunningApp& app) {
        front = app;
        if (handler_) handler_(app);
    }

private:
    std::function<void(const RunningApp&)> handler_;
};

} // namespace platform
