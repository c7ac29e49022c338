#pragma once
#include "platform/Apps.h"

#include <map>
#include <set>

namespace platform {

class FakeApps final : public Apps {
public:
    std::optional<RunningApp> front;
    std::set<std::string> running;
    std::map<std::string, std::vector<std::string>> titles;
    std::map<std::string, DesktopEntry> entries;
    int handlersSet = 0;

    std::optional<RunningApp> frontmost() override { return front; }
    void setActivationHandler(std::function<void(const RunningApp&)> handler) override {
        handler_ = std::move(handler);
        ++handlersSet;
    }
    bool isRunning(const std::string& bundleID) override { return running.count(bundleID) > 0; }
    std::vector<std::string> windowTitles(const std::string& bundleID) override {
        auto it = titles.find(bundleID);
        return it == titles.end() ? std::vector<std::string>{} : it->second;
    }
    std::vector<std::string> activated; // what activate() was asked for, in order
    bool activate(const std::string& bundleID) override {
        activated.push_back(bundleID);
        return running.count(bundleID) > 0;
    }
    std::optional<DesktopEntry> entry(const std::string& bundleID) override {
        auto it = entries.find(bundleID);
        if (it == entries.end()) return std::nullopt;
        return it->second;
    }

    // Makes the app active, as the window manager would.
    void activate(const RunningApp& app) {
        front = app;
        if (handler_) handler_(app);
    }

private:
    std::function<void(const RunningApp&)> handler_;
};

} // namespace platform
