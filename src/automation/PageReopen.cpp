/*
 * Filters a list of addresses, makes sure the browser had its chance to start, and hands over the
 * pages it does not show yet. Control runs from reopen through waitThenOpen, which reschedules
 * itself while the browser is down, to open, which compares against the current tabs. The list
 * travels by value through the delayed calls, so no pending state sits in the object and several
 * reopenings can overlap. Each delayed step checks that the object still exists.
 */
#include "automation/PageReopen.h"

#include "automation/BrowserScripts.h"

#include <QPointer>
#include <QUrl>
#include <set>

namespace automation {
namespace {

bool reopenable(const std::string& u) {
    const QUrl url(QString::fromStdString(u), QUrl::StrictMode);
    // Text without a scheme counts as relative and is refused instead of being completed.
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "file";
}

} // namespace

PageReopen::PageReopen(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

void PageReopen::reopen(const std::vector<std::string>& urls, const std::string& browser) {
    std::vector<std::string> kept;
    for (const std::string& u : urls)
        if (reopenable(u)) kept.push_back(u);
    if (kept.empty()) return;
    // A browser that already runs keeps 0 here, so waitThenOpen goes on without polling or
    // settling.
    int left = 0;
    if (!d_.apps.isRunning(browser)) {
        // Started without waiting; polled for below even when it is not installed.
        if (d_.apps.installed(browser)) d_.apps.launch(browser, {});
        left = tries;
    }
    waitThenOpen(std::move(kept), browser, left);
}

void PageReopen::waitThenOpen(std::vector<std::string> urls, std::string browser, int left) {
    const bool running = d_.apps.isRunning(browser);
    QPointer<PageReopen> self(this);
    if (!running && left >= 1) {
        // Counting down from 12 gives twelve waits of 0.5 s; a browser that never shows up gets
        // its pages after 6 s plus the 1.5 s settling time.
        d_.scheduler.after(pollSeconds,
                           [self, urls = std::move(urls), browser = std::move(browser), left]() mutable {
                               if (self) self->waitThenOpen(std::move(urls), std::move(browser), left - 1);
                           });
        return;
    }
    // Up at the first look after a launch, or never seen: give it a moment before the pages.
    const double delay = running && left <= tries - 1 ? 0 : settleSeconds;
    d_.scheduler.after(delay, [self, urls = std::move(urls), browser = std::move(browser)] {
        if (self) self->open(urls, browser);
    });
}

void PageReopen::open(const std::vector<std::string>& urls, const std::string& browser) {
    QPointer<PageReopen> self(this);
    d_.tabsOf(browser, [self, urls, browser](const std::vector<TabRecord>& open) {
        if (!self) return;
        // Both sides are compared in normalized form, while the pages are opened with their
        // addresses as given and in their given order.
        std::set<std::string> there;
        for (const TabRecord& t : open)
            there.insert(::Browsers::normal(t.url));
        std::vector<std::string> missing;
        for (const std::string& u : urls)
            if (!there.count(::Browsers::normal(u))) missing.push_back(u);
        if (missing.empty()) return;
        // The fallback covers both a missing opener and one that reports false.
        if (!self->d_.openInNewWindow || !self->d_.openInNewWindow(missing, browser))
            self->fallbackOpen(missing, browser);
    });
}

void PageReopen::fallbackOpen(const std::vector<std::string>& urls, const std::string& browser) {
    if (!d_.apps.installed(browser)) return;
    d_.apps.launch(browser, urls);
}

} // namespace automation
