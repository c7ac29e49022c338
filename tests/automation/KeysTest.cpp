/*
 * Drives `automation::Keys` against fakes and a hand-moved clock, so no real key, sound player or
 * clipboard is touched. A chord goes through the parser and the front app's kind to the key
 * sender, while notices, refreshes and captures come back through callbacks that the fixture
 * counts. The longest path is the copy: it sends the copy stroke, marks the coming clipboard
 * change as the app's own, and looks 0.35 seconds later whether anything arrived.
 */
#include "automation/Keys.h"

#include "base/ManualScheduler.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeKeySender.h"
#include "platform/fake/FakeMediaPlayers.h"
#include "platform/fake/FakePasteboard.h"
#include "shell/Clipboard.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using automation::Notice;
using platform::KeyStroke;

// Holds the fakes and what the callbacks recorded. `keys` has to stay the last member: its
// initializer binds to the ones above it, and being destroyed first it never outlives them.
struct KeysFixture : ::testing::Test {
    base::ManualScheduler scheduler;
    platform::FakeKeySender sender;
    platform::FakeMediaPlayers media;
    platform::FakeHaptics haptics;
    platform::FakePasteboard board;
    platform::AppKind kind = platform::AppKind::other;
    std::vector<Notice> said;
    int refreshes = 0, captures = 0;
    // The kind is asked for through a callback, so a test can change `kind` between two sends and
    // the next one follows it.
    automation::Keys keys{{sender, media, haptics, scheduler, [this] { return kind; },
                           [this](const Notice& n) { said.push_back(n); }, [this] { ++refreshes; },
                           [this] { ++captures; }}};

    void SetUp() override { Clipboard::usePasteboard(&board); }
    // `Clipboard` keeps its state outside the fixture. Without this reset the next test would
    // inherit an expected change and a pointer to a destroyed fake.
    void TearDown() override {
        Clipboard::expectOwnChange(false);
        Clipboard::usePasteboard(nullptr);
    }
};

// "cmd+c" gains Shift because the kind was changed to terminal just before, while "ctrl+c" does
// not. The last three texts name no known key, so they send nothing and raise no notice either.
TEST_F(KeysFixture, SendPostsTheStrokeForTheFrontAppsKindAndNothingForUnknownKeys) {
    keys.send("cmd+shift+t");
    kind = platform::AppKind::terminal;
    keys.send("cmd+c");
    keys.send("ctrl+c");
    keys.send("cmd+f13");
    keys.send("");
    keys.send("cmd+");
    EXPECT_EQ(sender.sent, (std::vector<KeyStroke>{{XK_t, platform::modControl | platform::modShift},
                                                   {XK_c, platform::modControl | platform::modShift},
                                                   {XK_c, platform::modControl}}));
    EXPECT_TRUE(said.empty());
    EXPECT_TRUE(haptics.performed.empty());
}

TEST_F(KeysFixture, PressSendsWithAHapticTapWhenKeysCanBeSent) {
    keys.press("space");
    EXPECT_EQ(sender.sent, (std::vector<KeyStroke>{{XK_space, 0}}));
    EXPECT_EQ(haptics.performed, (std::vector<platform::Haptic>{platform::Haptic::generic}));
    EXPECT_TRUE(said.empty());
}

TEST_F(KeysFixture, WithoutAccessPressAsksInsteadOfSending) {
    // Stands for a desktop on which the app may not send keys. The stroke is dropped, not queued
    // for later.
    sender.isAvailable = false;
    keys.press("cmd+v");
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(haptics.performed.empty());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], (Notice{"Let Tulo press keys for you",
                               "System Settings > Privacy & Security > Accessibility > Tulo", "hand.tap.fill",
                               false, 7.0}));
    EXPECT_EQ(refreshes, 1);
}

// The refresh happens whether or not access is present. Only the notice depends on it.
TEST_F(KeysFixture, AskingWithAccessSaysNothingButReadsTrustAgain) {
    keys.askForAccess();
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(KeysFixture, CopyThenCaptureKeepsTheCopyAsTheAppsOwn) {
    keys.copyThenCapture();
    EXPECT_EQ(sender.sent, (std::vector<KeyStroke>{{XK_c, platform::modControl}}));
    // The mark is set right after the stroke instead of at the check, because a change that
    // arrives in between must already count as the app's own.
    EXPECT_TRUE(Clipboard::expectingOwnChange()) << "the copy lands long before the check";
    board.simulateCopy({{"text/plain", "selected words"}});
    // The check is due at 0.35 seconds, so 0.34 is still too early and the next 0.01 reaches it.
    scheduler.advance(0.34);
    EXPECT_EQ(captures, 0);
    scheduler.advance(0.01);
    EXPECT_FALSE(Clipboard::expectingOwnChange());
    EXPECT_EQ(captures, 1);
    // The change count of the copy is remembered, which is how this change can later be told from
    // one the user made.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_TRUE(said.empty());
}

TEST_F(KeysFixture, CopyThenCaptureWithNothingSelectedSaysSoAndCapturesNothing) {
    keys.copyThenCapture();
    // No copy was simulated, so the clipboard is unchanged when the check runs. The expectation
    // must end here as well, or the user's next copy would be taken for the app's own.
    scheduler.advance(0.35);
    EXPECT_EQ(captures, 0);
    EXPECT_FALSE(Clipboard::expectingOwnChange());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], (Notice{"Nothing selected", "Select something first.", "cursorarrow.rays", false,
                               std::nullopt}));
}

TEST_F(KeysFixture, CopyThenCaptureWithoutAccessOnlyAsks) {
    sender.isAvailable = false;
    keys.copyThenCapture();
    EXPECT_FALSE(Clipboard::expectingOwnChange());
    // Access is checked before anything is marked or scheduled, so there is no later check that
    // could report "Nothing selected" on top of the request for access.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(said.size(), 1u);
}

TEST_F(KeysFixture, MediaGoesToThePlayerElseToTheMediaKey) {
    keys.media(16);
    keys.media(17);
    keys.media(18);
    // Code 19 has no command, so four calls leave three entries. 16 is play or pause, 17 is next
    // and 18 is previous.
    keys.media(19);
    EXPECT_EQ(media.commands, (std::vector<platform::MediaCommand>{platform::MediaCommand::playPause,
                                                                   platform::MediaCommand::next,
                                                                   platform::MediaCommand::previous}));
    EXPECT_TRUE(sender.sent.empty());
    // With no player to command, the same codes go out as the keyboard's media keys, without
    // modifiers.
    media.hasPlayer = false;
    keys.media(16);
    keys.media(17);
    keys.media(18);
    EXPECT_EQ(sender.sent,
              (std::vector<KeyStroke>{{XF86XK_AudioPlay, 0}, {XF86XK_AudioNext, 0}, {XF86XK_AudioPrev, 0}}));
}

} // namespace
