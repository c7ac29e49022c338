/*
 * Drives Updates from feed to finished install against a local HTTP server, with a clock the tests
 * move by hand and callbacks that record opened addresses and relaunches. A test puts responses in
 * `served`, calls check() or install(), and waits for the hub's alert or a counter, because
 * replies arrive later. The server answers on its own thread, so `served` is touched under `lock`.
 * Packages are real signed archives, and the install folder on disk shows whether a swap took
 * place.
 */
#include "update/Updates.h"

#include "PackageFixture.h"
#include "ai/StandInServer.h"
#include "island/HubFixture.h"
#include "support/TestEnv.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace update;
using namespace update_test;
using ai_test::StandInServer;

using testing_support::waitFor;

class UpdatesTest : public testing_support::HubFixture {
protected:
    fs::path scratch;
    TestKey key;
    std::string root;
    // What the stand-in feed serves, by path.
    std::mutex lock;
    // Status and body; for a 302 the second part is the Location to redirect to.
    std::map<std::string, std::pair<int, std::string>> served;
    std::unique_ptr<StandInServer> server;
    std::vector<QUrl> opened;
    int relaunches = 0;
    std::unique_ptr<Updates> updates;

    // Starts from an installed build 1 and an empty `served`, so each path answers 404 until a
    // test fills it.
    void SetUp() override {
        HubFixture::SetUp();
        std::string t = (fs::temp_directory_path() / "tulo-updates-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(t.data()));
        scratch = t;
        fs::create_directories(scratch / "opt");
        root = installTree(scratch / "opt", 1);
        // Looks the path up at request time, so a test can change a response between two checks
        // without restarting the server.
        server = std::make_unique<StandInServer>([this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard guard(lock);
            const auto it = served.find(req.path);
            if (it == served.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.first;
            if (res.status == 302)
                res.set_header("Location", it->second.second);
            else
                res.set_content(it->second.second, "application/octet-stream");
        });
        make(server->base() + "/feed.json");
    }
    // Updates goes before the server, as a connection it still holds would delay the server's
    // stop. The folder goes last, once neither is using it.
    void TearDown() override {
        updates.reset();
        server.reset();
        fs::remove_all(scratch);
    }
    // Replaces the Updates under test with one for build 1, version 0.1.0. The program defaults to
    // the one in the scratch install; another path shows what a copy outside such a folder does.
    // Background work gets a detached thread, so tests have to wait for its outcome.
    void make(std::string address, std::string program = {}) {
        updates = std::make_unique<Updates>(Updates::Deps{
            clock, defaults, hub(), std::move(address), 1, "0.1.0", key.publicKey(),
            program.empty() ? root + "/bin/tulo" : program, true, [] { return std::string("Miso"); },
            [this](const QUrl& u) { opened.push_back(u); }, [this] { ++relaunches; },
            [](std::function<void()> work) { std::thread(std::move(work)).detach(); }});
    }
    void serve(const std::string& path, int status, std::string body) {
        std::lock_guard guard(lock);
        served[path] = {status, std::move(body)};
    }
    void serveFeed(const std::string& json) { serve("/feed.json", 200, json); }
    // Writes the archive to disk first because signing reads a file, then serves the same bytes.
    // The signature goes under the package's path plus ".sig"; with `signature` false that path is
    // left unset and answers 404.
    void servePackage(int build, const std::string& path = "/dl/Tulo.tar.gz", bool signature = true) {
        const std::string file = (scratch / "made.tar.gz").string();
        writePackage(file, release(build));
        serve(path, 200, slurp(file));
        if (signature) serve(path + ".sig", 200, key.sign(file));
    }
    // Counts requests for exactly this path, so a package and its signature are counted apart.
    std::size_t requests(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& s : server->seen())
            n += s.path == path;
        return n;
    }
    std::string detail() { return hub().alert() ? hub().alert()->detail : std::string(); }
    // Waits up to five seconds for the title. An alert left from an earlier step with the same
    // title satisfies it at once, so dismiss that first.
    bool says(const std::string& title) {
        return waitFor([&] { return shownTitle() == title; }, 5000);
    }
};

TEST_F(UpdatesTest, ANewerBuildIsOfferedAndItsRelativeAddressDownloadedWhenTaken) {
    // The address is relative to the feed: from /feed.json, "dl/Tulo.tar.gz" becomes
    // /dl/Tulo.tar.gz, where servePackage() puts the archive. The empty notes make the alert fall
    // back to its standard text.
    serveFeed(R"({"build": 2, "version": "0.2.0", "url": "dl/Tulo.tar.gz", "notes": ""})");
    servePackage(2);
    updates->check(false);
    ASSERT_TRUE(says("Tulo 0.2.0 is out"));
    EXPECT_EQ(detail(), "Download it, then drag it into Applications.");
    EXPECT_EQ(hub().mood(), Mood::happy);
    ASSERT_EQ(hub().alert()->actions.size(), 2u);
    EXPECT_EQ(hub().alert()->actions[1].title, "Update now");
    // Index 1 is the "Update now" action checked just above.
    hub().runAlertAction(1);
    EXPECT_EQ(shownTitle(), "Updating…");
    EXPECT_EQ(detail(), "Miso will be right back.");
    ASSERT_TRUE(waitFor([&] { return relaunches == 1; }, 10000));
    EXPECT_EQ(requests("/dl/Tulo.tar.gz"), 1u);
    EXPECT_EQ(installedBuild(root), 2);
    EXPECT_EQ(installedBuild(root + ".previous"), 1);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(updates->installing());
}

TEST_F(UpdatesTest, AManualCheckSaysWhatItFoundAndAnAutomaticOneStaysSilent) {
    struct Case {
        const char* feed;
        const char* title;
        const char* detail;
    };
    // The ways to have no offer: a build given as text, a build equal to the running one, no
    // address, and plain http to another machine. A body that isn't JSON counts as a failed check
    // instead.
    const Case cases[] = {
        {R"({"build": "12", "version": "9", "url": "x.tar.gz"})", "You're up to date", "Tulo 0.1.0"},
        {R"({"build": 1, "version": "0.1.0", "url": "x.tar.gz"})", "You're up to date", "Tulo 0.1.0"},
        {R"({"build": 5, "version": "5", "url": ""})", "You're up to date", "Tulo 0.1.0"},
        {R"({"build": 5, "version": "5", "url": "http://example.com/x.tar.gz"})", "You're up to date",
         "Tulo 0.1.0"},
        {"<html>", "Couldn't check for updates", "Try again when you're online."},
        {R"({"build": 5, "version": "5", "url": "x.tar.gz", "notes": "New eyes."})", "Tulo 5 is out",
         "New eyes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        serveFeed(c.feed);
        // Several cases in a row expect the same title, so a leftover alert would pass for the new
        // answer.
        hub().dismissAlert();
        updates->check(true);
        ASSERT_TRUE(says(c.title)) << shownTitle();
        EXPECT_EQ(detail(), c.detail);
    }
    // Automatic: silent unless there is an offer.
    hub().dismissAlert();
    // The manual checks above have just set the last check time; without removing it the automatic
    // check would wait three hours and send nothing.
    defaults.remove(Updates::lastCheckKey);
    serveFeed("<html>");
    const std::size_t before = requests("/feed.json");
    updates->check(false);
    ASSERT_TRUE(waitFor([&] { return requests("/feed.json") == before + 1; }, 5000));
    // The condition is never met, so this spends the full 300 ms, giving an unwanted alert time to
    // appear.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(hub().alert());
}

TEST_F(UpdatesTest, ChecksGoFortySecondsAfterStartThenAtMostEveryThreeHours) {
    serveFeed(R"({"build": 1})");
    updates->start();
    // 39 s is one short of the first check; the next second brings it.
    clock.advance(39);
    EXPECT_EQ(server->count(), 0u);
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return server->count() == 1; }, 5000));
    clock.advance(10800 - 40); // the timer's first firing: 10760 s after the first check
    waitFor([] { return false; }, 200);
    EXPECT_EQ(server->count(), 1u);
    // The firing before this came 10760 s after the first check, 40 s too early to be due. This
    // one is 21560 s after it, so it goes through.
    clock.advance(10800);
    ASSERT_TRUE(waitFor([&] { return server->count() == 2; }, 5000));
    // A manual check always goes, and postpones the next automatic one.
    updates->check(true);
    ASSERT_TRUE(waitFor([&] { return server->count() == 3; }, 5000));
    // The clock hasn't moved since the manual check, so nothing is due and the count stays at 3.
    updates->check(false);
    waitFor([] { return false; }, 200);
    EXPECT_EQ(server->count(), 3u);
}

TEST_F(UpdatesTest, OnlyHttpsAddressesAreFetchedOrOpened) {
    EXPECT_TRUE(Updates::allowed("https://tulo.example/feed.json", false));
    EXPECT_FALSE(Updates::allowed("http://tulo.example/feed.json", false));
    EXPECT_FALSE(Updates::allowed("http://127.0.0.1:8/feed.json", false)) << "loopback only when allowed";
    EXPECT_TRUE(Updates::allowed("http://127.0.0.1:8/feed.json", true));
    EXPECT_FALSE(Updates::allowed("http://10.0.0.1/feed.json", true));
    EXPECT_FALSE(Updates::allowed("", false));
    EXPECT_FALSE(Updates::allowed("feed.json", false)) << "relative";
    EXPECT_FALSE(Updates::allowed("file:///etc/passwd", true));

    // The user's address wins when it is one; otherwise the build's.
    defaults.setText(Updates::addressKey, "not an address");
    EXPECT_EQ(updates->feed()->path(), "/feed.json");
    defaults.setText(Updates::addressKey, server->base() + "/mine.json");
    EXPECT_EQ(updates->feed()->path(), "/mine.json");
    defaults.remove(Updates::addressKey);

    // No address at all: a manual check says so, an automatic one nothing.
    make("");
    updates->check(false);
    EXPECT_FALSE(hub().alert());
    updates->check(true);
    EXPECT_EQ(shownTitle(), "Tulo 0.1.0");
    EXPECT_EQ(detail(), "This build has no update address.");
    // Also shows that feed() above merely worked out an address and fetched nothing.
    EXPECT_EQ(server->count(), 0u);

    // A redirect down to plain http off this machine is not followed.
    make(server->base() + "/feed.json");
    // Clears the alert about the missing address, so the title awaited below belongs to this
    // check.
    hub().dismissAlert();
    serve("/feed.json", 302, "http://tulo.example/feed.json");
    updates->check(true);
    ASSERT_TRUE(says("Couldn't check for updates"));
}

// Calls install() directly, without a feed, offering build 2 each time. Whatever goes wrong, the
// result has to be the same: the address is handed to the browser, build 1 stays in place, nothing
// staged remains and no relaunch happens.
TEST_F(UpdatesTest, AFailedInstallOpensTheDownloadAndLeavesTheInstallAlone) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"the package is missing", [] {}},
        {"no signature", [this] { servePackage(2, "/dl/Tulo.tar.gz", false); }},
        {"signed by another key",
         [this] {
             servePackage(2);
             const std::string file = (scratch / "made.tar.gz").string();
             // Replaces the good signature servePackage() has just stored with one from another
             // key over the same bytes.
             serve("/dl/Tulo.tar.gz.sig", 200, TestKey(9).sign(file));
         }},
        {"another build than offered", [this] { servePackage(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block releases the lock before setUp() runs, as serve() takes the same
            // mutex and would otherwise deadlock.
            std::lock_guard guard(lock);
            served.clear();
        }
        // Emptied for each case, so the size check below counts this case's address alone.
        opened.clear();
        c.setUp();
        hub().dismissAlert();
        updates->install(QUrl(QString::fromStdString(server->base() + "/dl/Tulo.tar.gz")), 2);
        ASSERT_TRUE(says("Couldn't update by itself"));
        EXPECT_EQ(detail(), "Opening the download instead.");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].path(), "/dl/Tulo.tar.gz");
        EXPECT_EQ(installedBuild(root), 1);
        EXPECT_TRUE(others(scratch / "opt", {"tulo"}).empty());
        EXPECT_EQ(relaunches, 0);
    }
}

TEST_F(UpdatesTest, ASecondUpdateNowWhileOneRunsDownloadsNothingMore) {
    servePackage(2);
    const QUrl url(QString::fromStdString(server->base() + "/dl/Tulo.tar.gz"));
    updates->install(url, 2);
    // Follows straight on the first call, before that download can have finished.
    updates->install(url, 2);
    EXPECT_EQ(shownTitle(), "Updating…");
    ASSERT_TRUE(waitFor([&] { return relaunches == 1; }, 10000));
    EXPECT_EQ(requests("/dl/Tulo.tar.gz"), 1u);
}

TEST_F(UpdatesTest, ThePackageWaitsInTheNetworkWhileTheMainThreadIsBusy) {
    // A sender far faster than the main thread: what the app has not yet written to the file
    // stays unsent instead of piling up in memory.
    constexpr std::size_t total = std::size_t(128) << 20;
    // Atomic because the provider adds to it on the server's thread while the test reads it here.
    std::atomic<std::size_t> sent{0};
    StandInServer fast([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/dl/Tulo.tar.gz") {
            res.status = 404;
            return;
        }
        res.set_content_provider(total, "application/octet-stream",
                                 [&](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                     // Sends at most 64 KiB a call and counts it after the write
                                     // succeeds, so `sent` stops growing once the connection takes
                                     // no more.
                                     static const std::string zeros(64 * 1024, '\0');
                                     const std::size_t n = std::min(length, zeros.size());
                                     if (!sink.write(zeros.data(), n)) return false;
                                     sent += n;
                                     return true;
                                 });
    });
    updates->install(QUrl(QString::fromStdString(fast.base() + "/dl/Tulo.tar.gz")), 2);
    ASSERT_TRUE(waitFor([&] { return sent > 0; }, 5000));
    // The main thread busy elsewhere: no events run until the sender has stood still a while.
    auto seen = sent.load();
    auto still = std::chrono::steady_clock::now();
    const auto end = still + std::chrono::seconds(10);
    // Ends when everything is sent, when `sent` hasn't changed for 300 ms, or after ten seconds.
    // It sleeps instead of using waitFor(), which would let the download go on reading.
    while (sent < total && std::chrono::steady_clock::now() < end &&
           std::chrono::steady_clock::now() - still < std::chrono::milliseconds(300)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (sent != seen) {
            seen = sent;
            still = std::chrono::steady_clock::now();
        }
    }
    // The kernel's socket buffers take some tens of megabytes; the rest must wait.
    EXPECT_LT(sent.load(), total / 2);
    // Once the main thread runs again the download goes on; without a signature it goes nowhere.
    ASSERT_TRUE(says("Couldn't update by itself"));
    // The fast server answers 404 for the signature, so the 128 MiB of zeros are never installed.
    EXPECT_EQ(installedBuild(root), 1);
    // `fast` is destroyed at the end of this test, before TearDown(), so waiting for the reset
    // there would be too late.
    updates.reset(); // its open connection would hold the server's stop for seconds
}

// The program sits in a build tree, which is no install folder. That is known before anything is
// fetched, so the alert can be checked right after install() returns, without waiting.
TEST_F(UpdatesTest, ACopyThatCannotReplaceItselfTakesTheBrowserRoad) {
    fs::create_directories(scratch / "build/src/app");
    std::ofstream(scratch / "build/src/app/tulo") << "x";
    make(server->base() + "/feed.json", (scratch / "build/src/app/tulo").string());
    servePackage(2);
    updates->install(QUrl(QString::fromStdString(server->base() + "/dl/Tulo.tar.gz")), 2);
    EXPECT_EQ(shownTitle(), "Couldn't update by itself");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(server->count(), 0u) << "nothing downloaded";
}
