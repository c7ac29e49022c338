// The AI chat shortcuts on a real X server: the selection of another client copied with a real
// XTest chord and taken as the app's own copy, and a desktop entry found and started through GIO
// with a prompt's address as one argument.
#include "ai/Agents.h"
#include "ai/DesktopApps.h"
#include "automation/Keys.h"
#include "island/HubFixture.h"
#include "platform/Haptics.h"
#include "platform/Pasteboard.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/x11/XTestKeySender.h"
#include "platform/x11/XcbGlobalKeys.h"
#include "shell/Clipboard.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <X11/keysym.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Runs the Qt event loop in short turns until the condition holds or the time is up. The condition
// is asked once more at the end, so it must keep giving true after it first succeeds.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Reports no browser and no front tab, and answers at once, so asking about the front app falls
// through to its selection.
struct NoBrowsers final : services::Browsers {
    bool isBrowser(const std::string&) const override { return false; }
    void frontTab(const std::string&,
                  std::function<void(std::optional<services::BrowserTab>)> done) override {
        done(std::nullopt);
    }
};

class AgentsDesktop : public testing_support::HubFixture {
protected:
    NoBrowsers browsers;
    platform::XTestKeySender sender;
    platform::FakeMediaPlayers media;
    platform::NoHaptics noHaptics;
    std::vector<std::string> opened;
    std::unique_ptr<automation::Keys> keys;
    // Declared after keys, which it is built on, so it is destroyed first.
    std::unique_ptr<Agents> agents;

    void SetUp() override {
        // Has to come first: the hub, clock and defaults handed on below belong to the base
        // fixture.
        HubFixture::SetUp();
        keys = std::make_unique<automation::Keys>(automation::Keys::Deps{
            sender, media, noHaptics, clock, [] { return platform::AppKind::other; }, {}, {}, {}, {}});
        agents = std::make_unique<Agents>(
            Agents::Deps{hub(),
                         clock,
                         defaults,
                         [] { return std::string("org.gnome.TextEditor"); },
                         browsers,
                         {},
                         *keys,
                         [this] { return sender.available(); },
                         [](const std::string&) { return false; },
                         [](const std::string&, const std::vector<std::string>&) { return false; },
                         [this](const std::string& url) { opened.push_back(url); }});
    }
};

// Starts the client with the text selected; true once it has the focus.
bool startClient(QProcess& client, const std::string& selected) {
    // The text is passed as one argument with no shell between, so quotes and $(CC) arrive
    // unchanged.
    client.start(QStringLiteral(TULO_SELECT_CLIENT), {QString::fromStdString(selected)});
    // Kept outside the condition because reading a line consumes it: once seen, the answer must
    // stay true when waitFor asks again.
    bool ready = false;
    return waitFor([&] {
        while (!ready && client.canReadLine())
            ready = client.readLine().startsWith("ready");
        return ready;
    });
}

TEST_F(AgentsDesktop, TheSelectionIsCopiedWithARealChordAsTheAppsOwnCopy) {
    ASSERT_TRUE(sender.available()) << "no XTest on this display";
    const std::string selected = "Why does \"make\" fail with $(CC) unset?";
    QProcess client;
    ASSERT_TRUE(startClient(client, selected)) << "the client did not get the focus";

    platform::Pasteboard& board = Clipboard::pasteboard();
    // Taken before the chord, so that any later change of the count is a new copy and not what the
    // clipboard already held.
    const std::int64_t before = board.changeCount();
    // What the copy watcher asks of each change: marked, ours, or expected while another app copies.
    std::vector<bool> ownAtChange;
    // Asked at the moment of each change, because the expectation is over again by the end and
    // could not be checked afterwards.
    board.setChangeHandler([&] {
        ownAtChange.push_back(board.changeCount() == Clipboard::ownChange() || board.ownedByUs() ||
                              Clipboard::expectingOwnChange());
    });
    agents->askAboutFront();
    ASSERT_TRUE(waitFor([&] { return board.changeCount() != before; })) << "the chord copied nothing";
    ASSERT_FALSE(ownAtChange.empty());
    for (bool own : ownAtChange)
        EXPECT_TRUE(own);

    // The wait runs on the fixture's clock, so the real copy above had all the time it needed; the
    // offer appears only once this step ends the wait.
    clock.advance(Agents::copyWait);
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_FALSE(Clipboard::expectingOwnChange());
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Ask about \u201CWhy does \"make\" fail with $(CC) unset?\u201D");
    // With no app installed and no chat seen, the first action is Claude, the first row of the
    // table.
    hub().runAlertAction(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://claude.ai/new?q=" + encodePrompt(selected));
    // The handler refers to local variables of this test, so it is removed before they go away.
    board.setChangeHandler({});
    client.kill();
    client.waitForFinished(3000);
}

// The hot key's own key is still down when its press arrives, and while it is the grab sends
// every key to the app: the copy chord reaches the focused client only once the grab is let go.
TEST_F(AgentsDesktop, TheHotKeyStillHeldDoesNotSwallowTheCopyChord) {
    ASSERT_TRUE(sender.available()) << "no XTest on this display";
    platform::XcbGlobalKeys hotKeys;
    ASSERT_TRUE(hotKeys.connected());
    ASSERT_EQ(hotKeys.grab(1, {XK_a, platform::GlobalKeys::control | platform::GlobalKeys::alt}), 0);
    int presses = 0;
    // Asks from within the press itself, while the key is still down, which is the situation under
    // test.
    hotKeys.onPressed = [&](std::uint32_t) {
        ++presses;
        agents->askAboutFront();
    };
    QProcess client;
    ASSERT_TRUE(startClient(client, "held keys")) << "the client did not get the focus";
    platform::Pasteboard& board = Clipboard::pasteboard();
    const std::int64_t before = board.changeCount();
    // Presses without releasing: the keys stay down until the keyup below, through the whole wait
    // for the copy.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"keydown", "ctrl+alt+a"}), 0);
    EXPECT_TRUE(waitFor([&] { return presses == 1; })) << "the hot key was not reported";
    EXPECT_TRUE(waitFor([&] { return board.changeCount() != before; }, 3000)) << "the chord copied nothing";
    // The two checks above do not stop the test when they fail, so the keys are let go either way
    // and do not stay pressed for the tests that follow.
    QProcess::execute(QStringLiteral("xdotool"), {"keyup", "a", "alt", "ctrl"});
    clock.advance(Agents::copyWait);
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Ask about \u201Cheld keys\u201D");
    client.kill();
    client.waitForFinished(3000);
}

TEST(DesktopAppsTest, AnInstalledEntryStartsWithThePromptAsOneAddress) {
    testing_support::ScratchDir dir;
    ASSERT_EQ(std::system(("mkdir -p " + dir.file("share/applications")).c_str()), 0);
    const std::string record = dir.file("record.sh");
    const std::string out = dir.file("args");
    // The script writes each argument followed by a zero byte, which keeps the boundaries between
    // arguments visible. It fills a .part file and renames it when done, so the wait below never
    // sees a half-written result.
    testing_support::writeAll(record, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out +
                                          ".part'\nmv '" + out + ".part' '" + out + "'\n");
    ::chmod(record.c_str(), 0700);
    testing_support::writeAll(dir.file("share/applications/claude-desktop.desktop"),
                              "[Desktop Entry]\nType=Application\nName=Claude\nExec=" + record + " %u\n");
    // GIO reads the data folders once, at its first use in the process: this test is that use.
    testing_support::ScopedEnv dataDirs("XDG_DATA_DIRS", dir.file("share"));
    // Points at a folder that does not exist, so entries of the user running the test cannot take
    // part.
    testing_support::ScopedEnv dataHome("XDG_DATA_HOME", dir.file("none"));

    // Ties the app id to the name of the desktop entry written above; no other app is listed, so
    // ChatGPT counts as not installed.
    auto table = platform::IdentityTable::parse(
        R"({"command": {"usual": ["control"], "terminal": ["control", "shift"]}, "apps": [)"
        R"({"id": "com.anthropic.claudefordesktop", "wmClass": ["Claude"], "desktop": ["claude-desktop"]}]})");
    ASSERT_TRUE(table);
    DesktopApps apps(*table);
    const Agent& claude = *Agent::byId("claude");
    auto lookup = [&](const std::string& id) { return apps.installed(id); };
    EXPECT_TRUE(claude.installed(lookup));
    EXPECT_FALSE(Agent::byId("chatgpt")->installed(lookup));
    EXPECT_EQ(apps.entryId("com.anthropic.claudefordesktop"), "claude-desktop");

    // Quotes, a line break, a tab and a command substitution: if a shell ever read this text,
    // touch would create the file checked for at the end.
    const std::string prompt =
        "Say \"hi\" and 'bye'; $(touch " + dir.file("pwned") + ")\nline two\ttab & more";
    const auto url = claude.newChat(prompt);
    ASSERT_TRUE(url);
    ASSERT_TRUE(apps.launch("com.anthropic.claudefordesktop", {*url}));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(QString::fromStdString(out)); }))
        << "the entry did not start";
    // One address and one zero byte prove a single argument; a split at any character would leave
    // more zero bytes.
    EXPECT_EQ(testing_support::readAll(out), *url + std::string(1, '\0'));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("pwned"))));
    // An id that is not in the table has no entry to start, so launching reports failure.
    EXPECT_FALSE(apps.launch("com.openai.chat", {*url}));
}

} // namespace
