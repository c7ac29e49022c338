/*
 * Exercises reading, focusing, copying and opening browser tabs against fakes. Firefox's tabs come
 * from a session file in a scratch home, while the other browsers are asked through a script
 * runner that works on a pool thread. Two clocks are involved: answers from the pool need the Qt
 * event loop to run, and the three-second limit passes only when the manual scheduler is advanced.
 * The fixture records notices, copied text and launches, so the tests can check effects as well as
 * answers.
 */
#include "automation/BrowserTabs.h"

#include "automation/FirefoxFiles.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeApps.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using automation::Notice;
const std::string ff = "org.mozilla.firefox";

// A script runner that answers from a table and records every script; it can hold its answer
// back until released, like a browser that never replies.
struct TableRunner final : platform::ScriptRunner {
    // Shared by run, on a pool thread, and release, on the test's thread.
    std::mutex m;
    std::condition_variable cv;
    // Set by a test before its request starts; a run that is already past the wait doesn't look at
    // it again.
    bool hold = false;
    std::vector<std::string> scripts;
    std::map<std::string, std::string> replies; // by the browser named in the script
    // The script is recorded before the wait, so a held one is counted too. The wait gives up the
    // mutex, which lets release take it. A reply is chosen by the browser's identifier in double
    // quotes, the way the scripts name it, and a browser without a reply gives nullopt.
    std::optional<std::string> run(const std::string& script) override {
        std::unique_lock lock(m);
        scripts.push_back(script);
        cv.wait(lock, [this] { return !hold; });
        for (const auto& [browser, reply] : replies)
            if (script.find("\"" + browser + "\"") != std::string::npos) return reply;
        return std::nullopt;
    }
    void release() {
        {
            // The flag changes under the lock, so a run that is just about to wait can't miss it.
            // Notifying after the lock is dropped keeps the woken thread from blocking on it at
            // once.
            std::lock_guard lock(m);
            hold = false;
        }
        cv.notify_all();
    }
};

// Handles Qt events until the condition holds, for at most ten seconds of real time. The condition
// is tested once more at the end, so one that came true in the last round still counts.
template <typename Pred> bool waitFor(Pred done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct BrowserTabsFixture : ::testing::Test {
    testing_support::ScratchDir home;
    base::ManualScheduler scheduler;
    platform::FakeApps apps;
    TableRunner runner;
    std::vector<Notice> said;
    std::vector<std::string> copied;
    std::vector<std::vector<std::string>> launched;
    // Read through a callback at each call, so a test can change it after SetUp.
    std::string front = ff;
    std::unique_ptr<automation::BrowserTabs> tabs;

    void SetUp() override {
        tabs = std::make_unique<automation::BrowserTabs>(automation::BrowserTabs::Deps{
            apps, runner, scheduler, home.path(), [this](const Notice& n) { said.push_back(n); },
            [this] { return front; },
            [](const std::string& url) -> std::optional<std::string> {
                const auto q = url.find("?utm_source");
                if (q == std::string::npos) return std::nullopt;
                return url.substr(0, q);
            },
            [this](const std::string& t) { copied.push_back(t); },
            [this](const std::vector<std::string>& argv) {
                launched.push_back(argv);
                // Reports a successful start, though no process is run.
                return true;
            }});
    }
    void TearDown() override {
        // The order matters. A held run would keep its pool thread busy until the wait below timed
        // out, so it is released first. The pool must then be idle before the fixture's members
        // go, since a running script still uses the runner.
        runner.release();
        tabs.reset();
        waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
    }
    // Replaces the earlier file, so one test can go through several sessions.
    void writeSession(const std::string& json) {
        firefox_files::write(firefox_files::profile(home.path()) + "/sessionstore-backups/recovery.jsonlz4",
                             firefox_files::mozLz4(json));
    }
    // Turns the callback into a return value. The separate flag is needed because an empty answer
    // is a valid one and can't be told from no answer yet.
    std::optional<services::BrowserTab> front_(const std::string& browser) {
        bool done = false;
        std::optional<services::BrowserTab> got;
        tabs->frontTab(browser, [&](std::optional<services::BrowserTab> t) {
            got = t;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }));
        return got;
    }
};

TEST_F(BrowserTabsFixture, FirefoxsFrontTabIsReadFromItsSessionFile) {
    writeSession(firefox_files::twoWindows());
    // The window title without the browser's suffix has to match the title in the session file;
    // Two Page does, and Something newer below doesn't.
    apps.titles[ff] = {"Two Page — Mozilla Firefox"};
    auto tab = front_(ff);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->url, "https://two.example/page");
    EXPECT_EQ(tab->title, "Two Page");
    apps.titles[ff] = {"Something newer — Mozilla Firefox"};
    EXPECT_FALSE(front_(ff)) << "a stale file gives nothing";
    firefox_files::write(firefox_files::profile(home.path()) + "/sessionstore-backups/recovery.jsonlz4",
                         "broken");
    // The title is the matching one again, so only the unreadable file can be the reason for the
    // empty answer.
    apps.titles[ff] = {"Two Page — Mozilla Firefox"};
    EXPECT_FALSE(front_(ff));
    EXPECT_TRUE(runner.scripts.empty());
}

TEST_F(BrowserTabsFixture, OtherBrowsersGoThroughTheScriptRunner) {
    runner.replies["com.google.Chrome"] = "https://c.example/\tC\n";
    auto tab = front_("com.google.Chrome");
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->url, "https://c.example/");
    ASSERT_EQ(runner.scripts.size(), 1u);
    EXPECT_NE(runner.scripts[0].find("active tab of front window"), std::string::npos);
}

TEST_F(BrowserTabsFixture, ARunnerThatNeverAnswersGivesNothingAfterThreeSeconds) {
    runner.hold = true;
    runner.replies["com.google.Chrome"] = "https://late.example/\tLate\n";
    bool done = false;
    // Starts with a value, so the check below proves that the callback overwrote it with nothing.
    std::optional<services::BrowserTab> got{services::BrowserTab{"x", "x"}};
    tabs->frontTab("com.google.Chrome", [&](std::optional<services::BrowserTab> t) {
        got = t;
        done = true;
    });
    // Just short of three seconds; the next step of 0.01 reaches the limit. No real time passes.
    scheduler.advance(2.99);
    EXPECT_FALSE(done);
    scheduler.advance(0.01);
    ASSERT_TRUE(done);
    EXPECT_FALSE(got);
    // Cleared so that a second callback would show. The pool must finish and the events be handled
    // before the last check, or a late answer might simply not have arrived yet.
    done = false;
    runner.release();
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(done) << "the late answer is dropped";
}

// A freeze waits for every browser's tabs before it asks for a name: a browser that never
// answers must not keep the prompt away.
TEST_F(BrowserTabsFixture, AllTabsOfABrowserThatNeverAnswersAreNoneAfterThreeSeconds) {
    runner.hold = true;
    // Without this Chrome would not be asked at all, and the answer would not have to wait.
    apps.running = {"com.google.Chrome"};
    runner.replies["com.google.Chrome"] = "https://late.example/\tLate\n";
    // Tells no answer yet apart from an answer with an empty list.
    std::optional<std::vector<TabRecord>> got;
    tabs->allTabs([&](std::vector<TabRecord> t) { got = std::move(t); });
    scheduler.advance(2.99);
    EXPECT_FALSE(got);
    scheduler.advance(0.01);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());
    runner.release();
    ASSERT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(got->empty()) << "the late answer is dropped";
}

TEST_F(BrowserTabsFixture, AllTabsAsksOnlyRunningBrowsersInOrder) {
    writeSession(firefox_files::twoWindows());
    // Listed in another order than the expected result, which has Safari first and Firefox last.
    // Chrome has a reply but isn't running, so its address must not turn up.
    apps.running = {ff, "com.brave.Browser", "com.apple.Safari"};
    runner.replies["com.apple.Safari"] = "https://s.example/\tS\n";
    runner.replies["com.brave.Browser"] = "https://b.example/\tB\n";
    runner.replies["com.google.Chrome"] = "https://never.example/\tNo\n";
    bool done = false;
    std::vector<TabRecord> all;
    tabs->allTabs([&](std::vector<TabRecord> t) {
        all = std::move(t);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // Joining browser and address lets one comparison check the source, the address and the order
    // of the tabs.
    std::vector<std::string> urls;
    for (const auto& t : all)
        urls.push_back(t.browser + " " + t.url);
    EXPECT_EQ(urls, (std::vector<std::string>{"com.apple.Safari https://s.example/",
                                              "com.brave.Browser https://b.example/",
                                              ff + " https://one.example/", ff + " https://two.example/page",
                                              ff + " file:///home/u/notes.html"}));
    EXPECT_EQ(runner.scripts.size(), 2u) << "no script to a browser that is not running, none to Firefox";
}

TEST_F(BrowserTabsFixture, TabsOfABrowserThatIsNotRunningAnswerAtOnceAndFocusIsFalse) {
    bool done = false;
    tabs->tabs(ff, [&](std::vector<TabRecord> t) {
        EXPECT_TRUE(t.empty());
        done = true;
    });
    // Checked without handling events: the callback must have run before the call returned.
    EXPECT_TRUE(done);
    apps.running = {ff};
    std::optional<bool> focused;
    tabs->focusTab(ff, "https://one.example/", [&](bool f) { focused = f; });
    // Firefox is running here, yet the answer is false at once and no script is sent.
    EXPECT_EQ(focused, false);
    focused.reset();
    tabs->focusTab("com.google.Chrome", "https://one.example/", [&](bool f) { focused = f; });
    EXPECT_EQ(focused, false) << "not running";
    EXPECT_TRUE(runner.scripts.empty());
}

TEST_F(BrowserTabsFixture, FocusTabCountsOkWithALineEndAsFound) {
    apps.running = {"com.google.Chrome"};
    // The line end must not keep the reply from counting as ok.
    runner.replies["com.google.Chrome"] = "ok\n";
    std::optional<bool> focused;
    tabs->focusTab("com.google.Chrome", "https://x/", [&](bool f) { focused = f; });
    ASSERT_TRUE(waitFor([&] { return focused.has_value(); }));
    EXPECT_TRUE(*focused);
}

TEST_F(BrowserTabsFixture, CopyCleanLinkCopiesTheCleanOrPlainAddressWithItsHost) {
    // Needed for the front tab to be accepted: both sessions below use this title.
    apps.titles[ff] = {"Two Page — Mozilla Firefox"};
    writeSession(
        R"({"windows":[{"tabs":[{"entries":[{"url":"https://shop.example/item?utm_source=mail","title":"Two Page"}],"index":1}]}]})");
    tabs->copyCleanLink();
    ASSERT_TRUE(waitFor([&] { return !said.empty(); }));
    // The address loses everything from ?utm_source on, and the notice shows only its host.
    EXPECT_EQ(copied, (std::vector<std::string>{"https://shop.example/item"}));
    EXPECT_EQ(said.back(), (Notice{"Clean link copied", "shop.example", "link", false, std::nullopt}));

    // This address has nothing to cut, so it is copied as it stands and the notice drops the word
    // clean.
    writeSession(
        R"({"windows":[{"tabs":[{"entries":[{"url":"https://plain.example/a","title":"Two Page"}],"index":1}]}]})");
    tabs->copyCleanLink();
    ASSERT_TRUE(waitFor([&] { return said.size() == 2; }));
    EXPECT_EQ(copied.back(), "https://plain.example/a");
    EXPECT_EQ(said.back(), (Notice{"Link copied", "plain.example", "link", false, std::nullopt}));
}

TEST_F(BrowserTabsFixture, CopyCleanLinkWithoutAPageSaysSoInRedAndLeavesTheClipboard) {
    // The runner has no reply for Chrome, so reading the page fails and nothing may be copied.
    front = "com.google.Chrome";
    tabs->copyCleanLink();
    ASSERT_TRUE(waitFor([&] { return !said.empty(); }));
    EXPECT_TRUE(copied.empty());
    EXPECT_EQ(said[0], (Notice{"Couldn't read the page", "Allow Tulo under Privacy > Automation.",
                               "exclamationmark.triangle.fill", true, std::nullopt}));
}

TEST_F(BrowserTabsFixture, NewWindowsStartFromTheEntrysExecWithOnlyAbsolutePages) {
    const auto entry = [](std::string id, std::string name, std::string exec) {
        platform::DesktopEntry e;
        e.id = std::move(id);
        e.name = std::move(name);
        e.exec = std::move(exec);
        return e;
    };
    apps.entries[ff] = entry("firefox-esr", "Firefox ESR", "/usr/lib/firefox-esr/firefox-esr %u");
    apps.entries["com.google.Chrome"] = entry("google-chrome", "Chrome", "\"/opt/google/chrome/chrome\" %U");
    // Three of the six pages may pass, those with an https, file or http address. A page such as
    // -safe-mode would otherwise reach the browser as an option.
    const std::vector<std::string> pages{"https://a.example/",  "-safe-mode",
                                         "javascript:alert(1)", "relative/path",
                                         "file:///tmp/x.html",  "http://b.example/q?x=1"};
    EXPECT_TRUE(tabs->openInNewWindow(pages, ff));
    EXPECT_TRUE(tabs->openInNewWindow(pages, "com.google.Chrome"));
    // Neither page passes the filter, so the call fails and doesn't open an empty window.
    EXPECT_FALSE(tabs->openInNewWindow({"-P", "ftp://x/"}, ff));
    EXPECT_FALSE(tabs->openInNewWindow(pages, "com.brave.Browser")) << "not installed";
    // Four calls but two launches: the refused ones started nothing.
    ASSERT_EQ(launched.size(), 2u);
    // Firefox takes the first page after --new-window and needs --new-tab before each further one,
    // whereas Chrome gets all pages after a single flag. The field code of the Exec line is gone
    // in both.
    EXPECT_EQ(launched[0], (std::vector<std::string>{"/usr/lib/firefox-esr/firefox-esr", "--new-window",
                                                     "https://a.example/", "--new-tab", "file:///tmp/x.html",
                                                     "--new-tab", "http://b.example/q?x=1"}));
    EXPECT_EQ(launched[1],
              (std::vector<std::string>{"/opt/google/chrome/chrome", "--new-window", "https://a.example/",
                                        "file:///tmp/x.html", "http://b.example/q?x=1"}));
}

} // namespace
