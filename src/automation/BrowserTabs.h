#pragma once
// Browser tabs for the rest of the app: the front tab, every tab of the running browsers, one
// browser's tabs, focusing a tab, the "Clean link" action, and opening pages in a new window.
// Firefox is read from its session file; browsers that answer app scripts go through the script
// runner (which on Linux answers nothing); Chromium-family tabs cannot be read here. Reads run on
// a worker and answer on the main thread within 3 s, else with nothing. Main thread only.
#include "automation/FirefoxSession.h"
#include "automation/Notice.h"
#include "base/Scheduler.h"
#include "island/services/AutomationServices.h"
#include "platform/Apps.h"
#include "platform/ScriptRunner.h"
#include "shell/Workspace.h"

#include <QObject>
#include <functional>

namespace automation {

class BrowserTabs final : public QObject, public services::Browsers {
    Q_OBJECT
public:
    static constexpr double readTimeout = 3;

    struct Deps {
        platform::Apps& apps;
        platform::ScriptRunner& scripts;
        base::Scheduler& scheduler;
        std::string home; // where the browsers keep their profiles
        Say say;
        std::function<std::string()> frontBundleID;
        // The address without its trackers, when it has any.
        std::function<std::optional<std::string>(const std::string&)> cleanLink;
        std::function<void(const std::string&)> copy;
        // Starts a program detached, by argument list; false when it could not start.
        std::function<bool(const std::vector<std::string>&)> launch;
    };
    explicit BrowserTabs(Deps deps, QObject* parent = nullptr);

    bool isBrowser(const std::string& bundleID) const override;
    void frontTab(const std::string& bundleID,
                  std::function<void(std::optional<services::BrowserTab>)> done) override;
    void frontRecord(const std::string& bundleID, std::function<void(std::optional<TabRecord>)> done);
    void allTabs(std::function<void(std::vector<TabRecord>)> done);
    void tabs(const std::string& bundleID, std::function<void(std::vector<TabRecord>)> done);
    void focusTab(const std::string& bundleID, const std::string& url, std::function<void(bool)> done);
    void copyCleanLink();
    std::optional<std::string> osascript(const std::string& script) { return d_.scripts.run(script); }
    // Opens the pages in a new window of the browser through its desktop entry; only absolute
    // http, https and file addresses are passed on.
    bool openInNewWindow(const std::vector<std::string>& urls, const std::string& browser);

private:
    template <typename T> void onWorker(std::function<T()> work, T fallback, std::function<void(T)> done);

    Deps d_;
};

// The argument list for opening the pages in a new window: the entry's Exec (parsed, field
// codes removed), then "--new-window" and the pages (Chromium family), or "--new-window" and the
// first page and "--new-tab" before each other (Firefox). Nothing when no page is acceptable.
std::optional<std::vector<std::string>> newWindowCommand(const std::string& exec, platform::AppKind kind,
                                                         const std::vector<std::string>& urls);

} // namespace automation
