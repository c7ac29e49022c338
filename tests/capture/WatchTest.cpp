/*
 * Drives Watch with tulo: addresses, as a shell hook would send them, and reads back the alerts,
 * the job lists and the live item. Addresses enter through handle(), alerts come out of the hub
 * through take(), and time moves only when a test advances the fixture's clock, so elapsed times
 * are exact. An alert has to be taken or dismissed, and the pause after it waited out, before the
 * next can be read. The last tests leave the hub aside and check the start-up file and the install
 * line, which a real sh runs in a scratch home.
 */
#include "capture/Watch.h"

#include "island/HubFixture.h"
#include "shell/style/Look.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Gives each test a fresh Watch on the fixture's hub and clock, with callbacks that record in
// place of acting on the desktop.
class WatchTest : public testing_support::HubFixture {
protected:
    // Ids handed to the activation callback, in order; nothing is really brought to the front.
    std::vector<std::string> activated;
    // Source of the ids for jobs that come without one: "ID-1", "ID-2" and so on, so a test can
    // also tell how many were asked for.
    int ids = 0;
    std::unique_ptr<Watch> watchPtr;

    // The base goes first, because Watch is built from the hub and the clock it sets up.
    void SetUp() override {
        HubFixture::SetUp();
        watchPtr = std::make_unique<Watch>(
            Watch::Deps{hub(), clock, [this](const std::string& id) { activated.push_back(id); },
                        [this] { return "ID-" + std::to_string(++ids); }});
    }
    Watch& watch() { return *watchPtr; }

    // A copy of what the tests compare, which stays valid once the alert itself is gone.
    struct Seen {
        std::string symbol, title, detail;
        std::optional<std::string> sound;
        std::vector<std::string> buttons;
        double duration = 0;
        Color tint;
    };
    // The alert now on screen, taken off it so that the next one shows.
    std::optional<Seen> take() {
        if (!hub().alert()) return std::nullopt;
        // Only a reference, so its fields are copied into s before dismissAlert() below.
        const IslandAlert& a = *hub().alert();
        Seen s{a.symbol, a.title, a.detail, a.sound, {}, a.duration, a.tint};
        // A trailing * marks the primary button, which lets a plain string comparison cover both
        // title and rank.
        for (const auto& b : a.actions)
            s.buttons.push_back(b.title + (b.primary ? "*" : ""));
        hub().dismissAlert();
        // The hub pauses between alerts; the extra 0.01 steps past the end of that pause instead
        // of landing on it.
        clock.advance(Hub::alertPause + 0.01);
        return s;
    }
};

TEST_F(WatchTest, ReportsAsATableOfAddresses) {
    const std::string longName(250, 'n');
    // Rows run in order on one Watch. No job is ever started here, so an end reports "0:00" and
    // takes its name and app from its own address. Codes are read after percent-decoding: "%2B2"
    // becomes "+2" and fails with exit 2, while "%201" becomes " 1", which is not a plain integer,
    // so the job counts as finished well.
    const struct {
        const char* label;
        std::string url;
        std::string title; // "" when no alert shows
        std::string detail;
        std::string symbol;
        std::optional<std::string> sound;
        std::vector<std::string> buttons;
    } cases[] = {
        {"unknown route", "tulo://task/begin?id=A", "", "", "", {}, {}},
        {"route case matters", "tulo://Task/start?id=A", "", "", "", {}, {}},
        {"route case matters in the path", "tulo://task/END?id=A", "", "", "", {}, {}},
        {"end without id", "tulo://task/end?name=make&code=1", "", "", "", {}, {}},
        {"end not running, no code",
         "tulo://task/end?id=X",
         "Command finished",
         "0:00",
         "checkmark.circle.fill",
         "Glass",
         {}},
        {"end with a failure",
         "tulo://task/end?id=X&name=make&code=1&app=iTerm.app",
         "make failed",
         "0:00 · exit 1",
         "xmark.octagon.fill",
         "Basso",
         {"Jump back*"}},
        {"negative code fails",
         "tulo://task/end?id=X&code=-3",
         "Command failed",
         "0:00 · exit -3",
         "xmark.octagon.fill",
         "Basso",
         {}},
        {"letters are success",
         "tulo://task/end?id=X&code=abc",
         "Command finished",
         "0:00",
         "checkmark.circle.fill",
         "Glass",
         {}},
        {"decimal point is success",
         "tulo://task/end?id=X&code=1.0",
         "Command finished",
         "0:00",
         "checkmark.circle.fill",
         "Glass",
         {}},
        {"space is success",
         "tulo://task/end?id=X&code=%201",
         "Command finished",
         "0:00",
         "checkmark.circle.fill",
         "Glass",
         {}},
        {"sign and digits fail",
         "tulo://task/end?id=X&code=%2B2",
         "Command failed",
         "0:00 · exit 2",
         "xmark.octagon.fill",
         "Basso",
         {}},
        {"path holds the route", "tulo:notify", "Done", "", "bell.fill", "Glass", {}},
        {"slashes trimmed", "tulo://notify//?title=hi", "hi", "", "bell.fill", "Glass", {}},
        {"claude kind", "tulo://notify?kind=claude&title=t", "t", "", "sparkle", "Glass", {}},
        {"kind compared exactly", "tulo://notify?kind=Claude&title=t", "t", "", "bell.fill", "Glass", {}},
        {"plus stays plus", "tulo://notify?title=a+b&body=x%20y", "a+b", "x y", "bell.fill", "Glass", {}},
        {"last value wins", "tulo://notify?title=one&title=two&body", "two", "", "bell.fill", "Glass", {}},
        {"a known sound", "tulo://notify?sound=Ping", "Done", "", "bell.fill", "Ping", {}},
        {"an unknown sound plays nothing",
         "tulo://notify?sound=..%2F..%2Fx.oga",
         "Done",
         "",
         "bell.fill",
         std::nullopt,
         {}},
        {"malformed query counts as none",
         "tulo://notify?title=%zz&body=b",
         "Done",
         "",
         "bell.fill",
         "Glass",
         {}},
        {"not UTF-8 counts as none", "tulo://notify?title=%FF", "Done", "", "bell.fill", "Glass", {}},
        {"dotted app is itself the id",
         "tulo://notify?app=org.gnome.Terminal",
         "Done",
         "",
         "bell.fill",
         "Glass",
         {"Jump back*"}},
        {"unknown terminal: no button", "tulo://notify?app=xterm", "Done", "", "bell.fill", "Glass", {}},
        {"controls are spaces",
         "tulo://notify?title=a%0Ab%1Bc&body=l1%0Al2%07",
         "a b c",
         "l1\nl2 ",
         "bell.fill",
         "Glass",
         {}},
        {"long title cut",
         "tulo://notify?title=" + longName,
         std::string(200, 'n'),
         "",
         "bell.fill",
         "Glass",
         {}},
        {"long body cut",
         "tulo://notify?body=" + std::string(1500, 'b'),
         "Done",
         std::string(1000, 'b'),
         "bell.fill",
         "Glass",
         {}},
    };
    for (const auto& c : cases) {
        watch().handle(c.url);
        // Taken even when no alert is expected, so that a stray one cannot leak into the next row.
        const auto seen = take();
        if (c.title.empty()) {
            EXPECT_FALSE(seen) << c.label;
            continue;
        }
        ASSERT_TRUE(seen) << c.label;
        EXPECT_EQ(seen->title, c.title) << c.label;
        EXPECT_EQ(seen->detail, c.detail) << c.label;
        EXPECT_EQ(seen->symbol, c.symbol) << c.label;
        // An empty optional means silence, which differs from the default "Glass" of an address
        // that names no sound.
        EXPECT_EQ(seen->sound, c.sound) << c.label;
        EXPECT_EQ(seen->buttons, c.buttons) << c.label;
    }
    EXPECT_TRUE(watch().running().empty()); // nothing above started a job
}

TEST_F(WatchTest, AStartedJobEndsWithItsOwnNameAndTime) {
    // The name is percent-encoded and must come back as "make all".
    watch().handle("tulo://task/start?id=J1&name=make%20all&app=WezTerm");
    ASSERT_EQ(watch().running().size(), 1u);
    EXPECT_EQ(watch().running()[0].app, "WezTerm"); // as sent
    EXPECT_EQ(hub().mood(), Mood::happy);
    EXPECT_FALSE(take()); // a start shows no alert
    // The fraction is dropped: 12.2 seconds show as "0:12".
    clock.advance(12.2);
    // The end carries another name and app on purpose; what the start said must win. As xterm
    // earns no button, the "Jump back*" below can only come from WezTerm.
    watch().handle("tulo://task/end?id=J1&code=0&name=other&app=xterm");
    EXPECT_TRUE(watch().running().empty());
    ASSERT_EQ(watch().done().size(), 1u);
    EXPECT_EQ(watch().done()[0].name, "make all");
    EXPECT_EQ(watch().done()[0].code, 0);
    const auto seen = take();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->title, "make all finished");
    EXPECT_EQ(seen->detail, "0:12");
    EXPECT_EQ(seen->tint, Look::green());
    EXPECT_EQ(seen->duration, 8);
    EXPECT_EQ(seen->buttons, std::vector<std::string>{"Jump back*"});
}

TEST_F(WatchTest, StartsRestartAndTheListsStayBounded) {
    watch().handle("tulo://task/start?id=A&name=first");
    watch().handle("tulo://task/start?id=B");
    // Starting a running id again replaces the old entry and moves it to the back, so B is now
    // first and there are still two jobs.
    watch().handle("tulo://task/start?id=A&name=again");
    ASSERT_EQ(watch().running().size(), 2u);
    EXPECT_EQ(watch().running()[0].id, "B");
    EXPECT_EQ(watch().running()[1].name, "again");

    watch().handle("tulo://task/start?name=anon");
    // Getting "ID-1" also shows that the starts with an id of their own drew none from the
    // counter.
    EXPECT_EQ(watch().running().back().id, "ID-1"); // a fresh id no end can match
    // An empty id counts as no id, so this end is ignored and the three jobs stay.
    watch().handle("tulo://task/end?id=");
    EXPECT_EQ(watch().running().size(), 3u);

    // Finished jobs are listed newest first. Of E0 to E6 the oldest, E0, falls off, which leaves
    // E6 in front and E1 at the back.
    for (int i = 0; i < 7; ++i)
        watch().handle("tulo://task/end?id=E" + std::to_string(i));
    ASSERT_EQ(watch().done().size(), Watch::doneLimit);
    EXPECT_EQ(watch().done().front().id, "E6");
    EXPECT_EQ(watch().done().back().id, "E1");

    // Running jobs are listed oldest first and the oldest are dropped: the three from above go,
    // then R0 to R19, leaving the hundred from R20 to R119.
    for (int i = 0; i < 120; ++i)
        watch().handle("tulo://task/start?id=R" + std::to_string(i));
    ASSERT_EQ(watch().running().size(), Watch::runningLimit);
    EXPECT_EQ(watch().running().front().id, "R20");
    EXPECT_EQ(watch().running().back().id, "R119");
}

TEST_F(WatchTest, TheLiveItemCountsFromTheNewestJob) {
    EXPECT_FALSE(watch().live());
    watch().handle("tulo://task/start?id=A");
    clock.advance(30);
    watch().handle("tulo://task/start?id=B");
    clock.advance(5);
    watch().handle("tulo://task/start?id=C");
    // A is now 100 seconds old, B 70 and C 65. The text counts from C, the newest, as "1:05", and
    // "+2" stands for the other two.
    clock.advance(65);
    const auto live = watch().live();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->text, "1:05 +2");
    EXPECT_EQ(live->id, "watch");
    EXPECT_EQ(live->priority, LivePriority::watch);
    EXPECT_TRUE(live->pulse);
    // With C gone, B is the newest: 70 seconds make "1:10", and only A is left to count.
    watch().handle("tulo://task/end?id=C");
    EXPECT_EQ(watch().live()->text, "1:10 +1");
}

TEST_F(WatchTest, JumpBackActivatesTheTerminalAndDismisses) {
    // A known name is looked up before the rule that a dotted name is its own id: "iTerm.app" has
    // a dot yet maps to another id, while "org.kde.Konsole" passes through unchanged.
    const struct {
        const char* app;
        std::string id;
    } cases[] = {
        {"iTerm.app", "com.googlecode.iterm2"}, {"ghostty", "com.mitchellh.ghostty"},
        {"WezTerm", "com.github.wez.wezterm"},  {"Apple_Terminal", "com.apple.Terminal"},
        {"org.kde.Konsole", "org.kde.Konsole"},
    };
    for (const auto& c : cases) {
        // Cleared so that the comparison below proves exactly one activation per case.
        activated.clear();
        watch().handle(std::string("tulo://task/end?id=1&app=") + c.app);
        ASSERT_TRUE(hub().alert()) << c.app;
        // Jump back is the first button, hence index 0. Running it must dismiss the alert too, so
        // take() is not used and the pause is waited out by hand.
        hub().runAlertAction(0);
        EXPECT_EQ(activated, std::vector<std::string>{c.id}) << c.app;
        EXPECT_FALSE(hub().alert()) << c.app;
        clock.advance(Hub::alertPause + 0.01);
    }
    // No app and an unknown app both give no id, which is what keeps the button off the alert.
    EXPECT_EQ(Watch::bundle(std::nullopt), std::nullopt);
    EXPECT_EQ(Watch::bundle("xterm"), std::nullopt);
    EXPECT_EQ(Watch::bundle("VSCode"), "com.microsoft.VSCode");
    EXPECT_EQ(Watch::bundle("warp"), "dev.warp.Warp-Stable");
}

TEST_F(WatchTest, TheStartupFileFollowsTheLoginShell) {
    // Bash and zsh get their own files; fish and an empty shell fall back to ~/.profile.
    EXPECT_EQ(Watch::startupFile("/bin/bash"), "~/.bashrc");
    EXPECT_EQ(Watch::startupFile("/usr/bin/zsh"), "~/.zshrc");
    EXPECT_EQ(Watch::startupFile("/usr/bin/fish"), "~/.profile");
    EXPECT_EQ(Watch::startupFile(""), "~/.profile");
}

TEST_F(WatchTest, TheInstallLineLinksTheCompanionAndRunsNothingElse) {
    testing_support::ScratchDir scratch;
    const QString home = QString::fromStdString(scratch.path() + "/home");
    // A space, a quote, a command substitution and backticks in one path: with weak quoting the
    // shell would split the path or run a touch.
    const QString dir = QString::fromStdString(scratch.path() + "/app's $(touch pwned) `touch pwned2`");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString companion = dir + "/tulo";
    // An empty file is enough, as the line links the companion and does not start it.
    QFile f(companion);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    const std::string line = Watch::installLine(companion.toStdString(), "~/.bashrc");
    // Run twice, because installing again over an existing link must also exit with 0.
    for (int run = 0; run < 2; ++run) {
        QProcess sh;
        auto env = QProcessEnvironment::systemEnvironment();
        // Points ~ and $HOME at the scratch home, which keeps the real start-up files out of the
        // test.
        env.insert("HOME", home);
        sh.setProcessEnvironment(env);
        // A touch that slipped through would create its file here, inside the tree that is listed
        // at the end.
        sh.setWorkingDirectory(home);
        sh.start("sh", {"-c", QString::fromStdString(line)});
        ASSERT_TRUE(sh.waitForFinished(10000));
        ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    }
    const QFileInfo link(home + "/.local/bin/tulo");
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), companion);
    QFile rc(home + "/.bashrc");
    ASSERT_TRUE(rc.open(QIODevice::ReadOnly));
    // One line per run. $HOME and $PATH must stay unexpanded in the file, so that they are
    // resolved when a shell reads it.
    EXPECT_EQ(rc.readAll(),
              "export PATH=\"$HOME/.local/bin:$PATH\"\nexport PATH=\"$HOME/.local/bin:$PATH\"\n");

    QStringList made;
    // Hidden is needed to see .bashrc and .local, and Subdirectories to go below the top level.
    QDirIterator it(QString::fromStdString(scratch.path()),
                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        made << QDir(QString::fromStdString(scratch.path())).relativeFilePath(it.next());
    // The iterator promises no order, so both lists are compared sorted.
    made.sort();
    const QString d = QFileInfo(dir).fileName();
    // The complete list, so that any extra file fails the test, whatever its name.
    EXPECT_EQ(made, (QStringList{d, d + "/tulo", "home", "home/.bashrc", "home/.local", "home/.local/bin",
                                 "home/.local/bin/tulo"}));
}

} // namespace
