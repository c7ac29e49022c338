#pragma once
// Brings a desk's pages back in one browser: only the pages not open there yet, all in one new
// window. A browser that is not running is started in the background and polled every 0.5 s, at
// most 12 times; the pages are then handed over once. This desktop has no app scripting: the
// pages go to the browser's command line (a new window), and when that cannot start, to its
// desktop entry with the addresses. Main thread only.
#include "base/Scheduler.h"
#include "platform/Apps.h"
#include "shell/Workspace.h"

#include <QObject>
#include <functional>
#include <string>
#include <vector>

namespace automation {

class PageReopen final : public QObject {
    Q_OBJECT
public:
    static constexpr double pollSeconds = 0.5;
    static constexpr int tries = 12;
    static constexpr double settleSeconds = 1.5;

    struct Deps {
        platform::Apps& apps;
        base::Scheduler& scheduler;
        // The browser's open tabs (none at once when it does not run); answers on the main thread.
        std::function<void(const std::string&, std::function<void(std::vector<TabRecord>)>)> tabsOf;
        // Opens the pages in a new window of the browser; false when it could not start.
        std::function<bool(const std::vector<std::string>&, const std::string&)> openInNewWindow;
    };
    explicit PageReopen(Deps deps, QObject* parent = nullptr);

    // Only http, https and file addresses are reopened: the list may come from a stored desk.
    void reopen(const std::vector<std::string>& urls, const std::string& browser);

private:
    void waitThenOpen(std::vector<std::string> urls, std::string browser, int tries);
    void open(const std::vector<std::string>& urls, const std::string& browser);
    void fallbackOpen(const std::vector<std::string>& urls, const std::string& browser);

    Deps d_;
};

} // namespace automation
