/*
 * Answers tab requests by choosing between Firefox's session file and app scripts, both read
 * through onWorker, which sets a pool thread against a timeout and passes on whichever answer
 * comes first. What the running apps can tell is asked before the work is handed over, and the
 * work carries its own copies of it. Opening pages takes another path: it filters the addresses,
 * builds a command line from the desktop entry and launches it at once.
 */
#include "automation/BrowserTabs.h"

#include "automation/BrowserScripts.h"
#include "platform/AppIdentity.h"

#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <memory>

namespace automation {
namespace {

// This order is also the order in which allTabs returns its records.
std::vector<std::string> scriptCandidates() {
    std::vector<std::string> c{::Browsers::safari};
    c.insert(c.end(), ::Browsers::chromium.begin(), ::Browsers::chromium.end());
    c.push_back(::Browsers::firefox);
    c.push_back(::Browsers::chromiumBrowser);
    return c;
}

bool acceptableUrl(const std::string& u) {
    // A leading dash would make the browser take the address for an option.
    if (u.empty() || u.front() == '-') return false;
    const QUrl url(QString::fromStdString(u), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    // The scheme was compared in lower case, but this looks at the text as given: "file:notes.txt"
    // and "FILE:/notes.txt" are both refused.
    if (scheme == "file") return u.rfind("file:/", 0) == 0;
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

} // namespace

// Unacceptable addresses are dropped one by one and don't fail the call. Nothing comes back only
// when none is left or the Exec line can't be parsed.
std::optional<std::vector<std::string>> newWindowCommand(const std::string& exec, platform::AppKind kind,
                                                         const std::vector<std::string>& urls) {
    std::vector<std::string> pages;
    for (const std::string& u : urls)
        if (acceptableUrl(u)) pages.push_back(u);
    if (pages.empty()) return std::nullopt;
    auto argv = platform::parseExec(exec);
    if (!argv) return std::nullopt;
    argv->push_back("--new-window");
    // Counts the accepted pages, not the given ones, so Firefox's first accepted page follows
    // "--new-window" directly even when earlier addresses were dropped.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (kind == platform::AppKind::firefox && i > 0) argv->push_back("--new-tab");
        argv->push_back(pages[i]);
    }
    return argv;
}

BrowserTabs::BrowserTabs(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

bool BrowserTabs::isBrowser(const std::string& bundleID) const {
    return ::Browsers::isBrowser(bundleID);
}

// Runs work on a pool thread and calls done at most once, with its result or, after readTimeout,
// with fallback. If this object is destroyed first, done is not called at all. The timeout doesn't
// stop the work, which keeps its pool thread until it returns.
template <typename T>
void BrowserTabs::onWorker(std::function<T()> work, T fallback, std::function<void(T)> done) {
    struct State {
        bool answered = false;
        std::function<void(T)> done;
    };
    // The timer and the worker each hold a copy of answer, so the flag has to live in shared state
    // for one to see that the other has answered. It has no lock and relies on both answers
    // arriving on the main thread.
    auto state = std::make_shared<State>(State{false, std::move(done)});
    auto answer = [state](T value) {
        if (state->answered) return;
        state->answered = true;
        if (state->done) state->done(std::move(value));
    };
    // A read that takes too long answers with nothing; its late result is dropped.
    QPointer<BrowserTabs> self(this);
    d_.scheduler.after(readTimeout, [self, answer, fallback] {
        if (self) answer(fallback);
    });
    // The work must own what it reads, since it can still be running after the caller has
    // returned.
    QThreadPool::globalInstance()->start([self, work = std::move(work), answer] {
        T value = work();
        if (!self) return;
        // The queued call brings the result back to this object's thread, where done is expected
        // to run.
        QMetaObject::invokeMethod(
            self.data(), [answer, value = std::move(value)]() mutable { answer(std::move(value)); },
            Qt::QueuedConnection);
    });
}

void BrowserTabs::frontRecord(const std::string& bundleID,
                              std::function<void(std::optional<TabRecord>)> done) {
    if (bundleID == ::Browsers::firefox) {
        // The titles are fetched here, before the worker starts, so that the worker doesn't touch
        // d_.apps.
        std::vector<std::string> titles = d_.apps.windowTitles(bundleID);
        onWorker<std::optional<TabRecord>>(
            [home = d_.home, titles = std::move(titles), bundleID]() -> std::optional<TabRecord> {
                const auto file = FirefoxSession::sessionFile(home);
                if (!file) return std::nullopt;
                const auto session = FirefoxSession::read(*file);
                if (!session) return std::nullopt;
                return FirefoxSession::frontTab(*session, titles, bundleID);
            },
            std::nullopt, std::move(done));
        return;
    }
    // Only a pointer goes to the worker, so the runner has to outlive any read still under way.
    platform::ScriptRunner* scripts = &d_.scripts;
    onWorker<std::optional<TabRecord>>(
        [scripts, bundleID]() -> std::optional<TabRecord> {
            // The reply passes the same reader as the full list, so a front page such as
            // about:blank gives no record.
            auto list = ::Browsers::parse(scripts->run(::Browsers::frontTabScript(bundleID)), bundleID);
            if (list.empty()) return std::nullopt;
            return list.front();
        },
        std::nullopt, std::move(done));
}

void BrowserTabs::frontTab(const std::string& bundleID,
                           std::function<void(std::optional<services::BrowserTab>)> done) {
    frontRecord(bundleID, [done = std::move(done)](std::optional<TabRecord> r) {
        if (!done) return;
        if (!r)
            done(std::nullopt);
        else
            done(services::BrowserTab{r->url, r->title});
    });
}

// The browsers are read one after another under a single timeout. If two of them take 2 s each,
// the caller gets an empty list at 3 s, without even the tabs of the first.
void BrowserTabs::allTabs(std::function<void(std::vector<TabRecord>)> done) {
    std::vector<std::string> running;
    for (const std::string& b : scriptCandidates())
        if (d_.apps.isRunning(b)) running.push_back(b);
    platform::ScriptRunner* scripts = &d_.scripts;
    onWorker<std::vector<TabRecord>>(
        [scripts, running, home = d_.home] {
            std::vector<TabRecord> out;
            for (const std::string& b : running) {
                std::vector<TabRecord> some;
                if (b == ::Browsers::firefox) {
                    const auto file = FirefoxSession::sessionFile(home);
                    const auto session = file ? FirefoxSession::read(*file) : std::nullopt;
                    if (session) some = FirefoxSession::tabs(*session, b);
                } else {
                    some = ::Browsers::parse(scripts->run(::Browsers::allTabsScript(b)), b);
                }
                out.insert(out.end(), some.begin(), some.end());
            }
            return out;
        },
        {}, std::move(done));
}

void BrowserTabs::tabs(const std::string& bundleID, std::function<void(std::vector<TabRecord>)> done) {
    // This answer comes before the call returns, while the others arrive later; callers must cope
    // with both.
    if (!d_.apps.isRunning(bundleID)) {
        if (done) done({});
        return;
    }
    platform::ScriptRunner* scripts = &d_.scripts;
    onWorker<std::vector<TabRecord>>(
        [scripts, bundleID, home = d_.home]() -> std::vector<TabRecord> {
            if (bundleID == ::Browsers::firefox) {
                const auto file = FirefoxSession::sessionFile(home);
                const auto session = file ? FirefoxSession::read(*file) : std::nullopt;
                return session ? FirefoxSession::tabs(*session, bundleID) : std::vector<TabRecord>{};
            }
            return ::Browsers::parse(scripts->run(::Browsers::allTabsScript(bundleID)), bundleID);
        },
        {}, std::move(done));
}

// False covers a refusal, no reply, no matching tab and a timeout. After a timeout the script may
// still finish and select the tab.
void BrowserTabs::focusTab(const std::string& bundleID, const std::string& url,
                           std::function<void(bool)> done) {
    // Firefox lets no other program select one of its tabs.
    if (!::Browsers::isBrowser(bundleID) || bundleID == ::Browsers::firefox || !d_.apps.isRunning(bundleID)) {
        if (done) done(false);
        return;
    }
    platform::ScriptRunner* scripts = &d_.scripts;
    onWorker<bool>(
        [scripts, script = ::Browsers::focusScript(bundleID, url)] {
            auto out = scripts->run(script);
            if (!out) return false;
            std::string_view s(*out);
            // Replies can carry a trailing line feed, so "ok\n" has to count as "ok".
            while (!s.empty() && std::string_view(" \t\r\n").find(s.back()) != std::string_view::npos)
                s.remove_suffix(1);
            while (!s.empty() && std::string_view(" \t\r\n").find(s.front()) != std::string_view::npos)
                s.remove_prefix(1);
            return s == "ok";
        },
        false, std::move(done));
}

void BrowserTabs::copyCleanLink() {
    const std::string front = d_.frontBundleID ? d_.frontBundleID() : std::string();
    // Capturing this works because onWorker delivers only while the object exists.
    frontRecord(front, [this](std::optional<TabRecord> tab) {
        if (!tab) {
            if (d_.say)
                d_.say({"Couldn't read the page", "Allow Tulo under Privacy > Automation.",
                        "exclamationmark.triangle.fill", true, std::nullopt});
            return;
        }
        std::string text = tab->url;
        // The cleaner answers nothing when there is nothing to remove; the text then still equals
        // the tab's address, and the notice below uses that to choose its title.
        if (d_.cleanLink)
            if (auto clean = d_.cleanLink(tab->url)) text = *clean;
        if (d_.copy) d_.copy(text);
        const std::string host = QUrl(QString::fromStdString(text)).host().toStdString();
        if (d_.say)
            d_.say(
                {text == tab->url ? "Link copied" : "Clean link copied", host, "link", false, std::nullopt});
    });
}

bool BrowserTabs::openInNewWindow(const std::vector<std::string>& urls, const std::string& browser) {
    const auto entry = d_.apps.entry(browser);
    if (!entry || !d_.launch) return false;
    // Every browser but Firefox gets the Chromium form, with all pages after one "--new-window".
    platform::AppKind kind =
        browser == ::Browsers::firefox ? platform::AppKind::firefox : platform::AppKind::chromium;
    const auto argv = newWindowCommand(entry->exec, kind, urls);
    // True means the launch was reported as started, not that each address was passed on.
    return argv && d_.launch(*argv);
}

} // namespace automation
