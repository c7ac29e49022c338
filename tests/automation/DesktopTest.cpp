// The real desktop under Xvfb with a window manager: the front app from _NET_ACTIVE_WINDOW and a
// test desktop entry, chords through XTest as a stand-in client receives them, and media commands
// to a stand-in MPRIS player or, without one, as media keys.
#include "automation/AppTable.h"
#include "automation/Context.h"
#include "automation/Keys.h"
#include "base/ManualScheduler.h"
#include "platform/Haptics.h"
#include "platform/x11/MprisMediaPlayers.h"
#include "platform/x11/XTestKeySender.h"
#include "platform/x11/XcbApps.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

// Runs the automation classes against real X11 windows and D-Bus players, which are child
// processes that print what they receive, and judges the result by those lines. DesktopFixture
// first brings up openbox and a desktop entry of its own; a test then starts probe windows,
// activates one, sends a chord or media command and reads the output. That output is collected as
// Qt events are handled, so waits go through waitFor, which pumps events until the condition holds
// or time runs out. It evaluates the condition once more at the end, so a result from the last
// pass still counts.
template <typename Pred> bool waitFor(Pred done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A child program whose output lines the test reads.
struct Child {
    QProcess p;
    QStringList lines;
    // Connected before the start so that no early output is missed. A half-written line stays in
    // the process buffer until its newline arrives, so lines holds whole lines only.
    Child(const QString& program, const QStringList& args) {
        QObject::connect(&p, &QProcess::readyReadStandardOutput, [this] {
            while (p.canReadLine())
                lines << QString::fromUtf8(p.readLine()).trimmed();
        });
        p.start(program, args);
    }
    // Waits for the exit here, while lines still exists: it is declared after p and so destroyed
    // before it, and the output handler writes to it.
    ~Child() {
        p.kill();
        p.waitForFinished(3000);
    }
    // Also looks at lines that came in earlier, so a repeated prefix is satisfied at once by its
    // first occurrence.
    bool waitLine(const QString& prefix) {
        return waitFor([&] {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QString& l) { return l.startsWith(prefix); });
        });
    }
    // Keeps arrival order and duplicates, which lets the tests count events by the size of the
    // result.
    QStringList with(const QString& prefix) const {
        QStringList out;
        for (const QString& l : lines)
            if (l.startsWith(prefix)) out << l;
        return out;
    }
};

struct DesktopFixture : ::testing::Test {
    testing_support::ScratchDir data;
    std::unique_ptr<testing_support::ScopedEnv> dataDirs, dataHome;
    std::unique_ptr<Child> wm;
    xcb_connection_t* x = nullptr;

    void SetUp() override {
        QImage icon(16, 16, QImage::Format_ARGB32);
        // An opaque colour that the context test looks for again, to show that the icon came from
        // this file.
        icon.fill(0xff22aa44);
        ASSERT_TRUE(icon.save(QString::fromStdString(data.file("probe.png"))));
        std::system(("mkdir -p " + data.file("apps/applications")).c_str());
        testing_support::writeAll(
            data.file("apps/applications/tuloprobe.desktop"),
            "[Desktop Entry]\nType=Application\nName=Probe Pad\nExec=key_probe %U\nIcon=" +
                data.file("probe.png") + "\nStartupWMClass=TuloProbe\n");
        x = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(x));
        // The window manager needs the system's data folders (its theme); the app index only the test's.
        wm = std::make_unique<Child>("openbox", QStringList{"--sm-disable"});
        // Both properties are awaited because openbox needs time after its process starts; probes
        // and activation depend on it being ready.
        ASSERT_TRUE(waitFor([&] { return managed() && hasProperty(root(), "_NET_WORKAREA"); }))
            << "openbox did not start";
        dataDirs = std::make_unique<testing_support::ScopedEnv>("XDG_DATA_DIRS", data.file("apps"));
        // This folder is never created, so no desktop entries come from the user's own data
        // folder.
        dataHome = std::make_unique<testing_support::ScopedEnv>("XDG_DATA_HOME", data.file("none"));
    }
    void TearDown() override {
        wm.reset();
        // Null when SetUp stopped before connecting. A connection that failed is not null and
        // still has to be disconnected to free it.
        if (x) xcb_disconnect(x);
    }

    // The first screen, whatever screen number the display name carries.
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root; }
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // A missing property still gets a reply, with type none; a missing window gives no reply at
    // all. Both count as false.
    bool hasProperty(xcb_window_t w, const char* name) {
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const bool ok = r && r->type != XCB_NONE;
        std::free(r);
        return ok;
    }
    bool managed() {
        auto* r = xcb_get_property_reply(
            x, xcb_get_property(x, 0, root(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // Four bytes are one 32-bit window id; a property of another type would come back with no
        // value.
        const bool ok = r && xcb_get_property_value_length(r) >= 4;
        std::free(r);
        return ok;
    }
    // The caller must keep the returned child as long as it needs the window, since destroying it
    // kills the probe. An attempt that fails ends its own probe the same way before the next one
    // starts.
    std::unique_ptr<Child> probe(const char* cls, const char* title, unsigned* window, bool icon = false) {
        // Activation works once the window manager has taken the window on. Right after its
        // start, openbox now and then leaves a new window alone: such a probe is started again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            QStringList args{"probe", cls, title};
            if (icon) args << "icon";
            auto c = std::make_unique<Child>(TULO_KEY_PROBE, args);
            EXPECT_TRUE(c->waitLine("window "));
            *window = c->with("window ").value(0).mid(7).toUInt();
            if (waitFor([&] { return hasProperty(*window, "WM_STATE"); }, 3000)) return c;
        }
        ADD_FAILURE() << "the window manager never took on " << cls;
        return nullptr;
    }
    void activate(unsigned window) {
        // The sync option blocks until the window is active, so keys sent afterwards go to it.
        QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(window)});
    }
    // Holds (or lets go of) a key by its symbol, as the user's fingers would.
    void hold(xcb_keysym_t sym, bool down) {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(x);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
        ASSERT_NE(codes, nullptr);
        xcb_test_fake_input(x, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        std::free(codes);
        xcb_key_symbols_free(syms);
        // The reply forces a round trip: it flushes the fake key event and proves that the server
        // has handled it before the sender acts over its own connection.
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
};

TEST_F(DesktopFixture, ActivationsFillContextFromTheDesktopEntryAndOwnWindowsChangeNothing) {
    unsigned probeWin = 0, otherWin = 0, ownWin = 0;
    auto probeApp = probe("TuloProbe", "Probe document", &probeWin);
    auto other = probe("OtherProbe", "Other", &otherWin, true);
    auto own = probe("tulo", "Tulo", &ownWin);
    platform::XcbApps apps(
        automation::appTable(), [&](std::uint32_t w) { return w == ownWin; }, "com.dorvent.tulo");
    base::ManualScheduler scheduler;
    automation::Context context(
        {apps, scheduler, [] { return true; }, [] { return false; }, {}, {}, "com.dorvent.tulo", {}});
    int taken = 0;
    // Connected before start so that an activation taken during the start is counted too.
    QObject::connect(&context, &automation::Context::taken, [&] { ++taken; });
    context.start();

    activate(probeWin);
    ASSERT_TRUE(waitFor([&] { return context.appName() == "Probe Pad"; }));
    EXPECT_EQ(context.bundleID(), "tuloprobe");
    ASSERT_TRUE(context.icon());
    EXPECT_EQ(context.icon()->pixel(0, 0), 0xff22aa44u);
    // Only the difference matters later, because whatever was active at the start may already have
    // been counted.
    const int afterProbe = taken;

    activate(ownWin);
    activate(otherWin);
    ASSERT_TRUE(waitFor([&] { return context.appName() == "OtherProbe"; }));
    EXPECT_EQ(context.bundleID(), "");
    ASSERT_TRUE(context.icon()) << "no desktop entry: the window's own icon";
    EXPECT_EQ(context.icon()->size(), QSize(2, 2));
    // The last pixel of the 2 by 2 icon, opaque red, so size and pixel data are both checked.
    EXPECT_EQ(context.icon()->pixel(1, 1), 0xffff0000u);
    EXPECT_EQ(taken, afterProbe + 1) << "the app's own window was not taken";

    // Running means a managed window; titles come with the active one first.
    EXPECT_TRUE(apps.isRunning("tuloprobe"));
    EXPECT_FALSE(apps.isRunning("org.mozilla.firefox"));
    EXPECT_EQ(apps.windowTitles("tuloprobe"), std::vector<std::string>{"Probe document"});
    ASSERT_TRUE(apps.entry("tuloprobe"));
    EXPECT_EQ(apps.entry("tuloprobe")->exec, "key_probe %U");

    // Jumping back to an app raises its window; an app without a window is not started.
    ASSERT_TRUE(apps.activate("tuloprobe"));
    // The context still named OtherProbe before this call, so the name can only change back
    // through a real activation.
    ASSERT_TRUE(waitFor([&] { return context.appName() == "Probe Pad"; }));
    EXPECT_FALSE(apps.activate("org.mozilla.firefox"));
    // The empty id is what the context reports for OtherProbe, which has a window, yet it must not
    // match.
    EXPECT_FALSE(apps.activate(""));
}

TEST_F(DesktopFixture, ChordsArriveWithExactlyTheirModifiers) {
    unsigned win = 0;
    auto client = probe("TuloProbe", "Keys", &win);
    activate(win);
    platform::XTestKeySender sender;
    ASSERT_TRUE(sender.available());

    hold(XK_Control_L, true);
    hold(XK_Alt_L, true);
    const auto chord = KeyChord::parse("cmd+shift+t");
    ASSERT_TRUE(chord);
    sender.send(KeyChord::stroke(*chord, platform::AppKind::other));
    ASSERT_TRUE(client->waitLine(QString("press %1 ").arg(XK_t, 0, 16)));
    // Shift is 1 and Control is 4, so the expected line is "press 74 5"; Alt left down would add 8
    // and give 13.
    EXPECT_EQ(client->with(QString("press %1 ").arg(XK_t, 0, 16)),
              QStringList{QString("press %1 5").arg(XK_t, 0, 16)})
        << "Control+Shift only, without the held Alt";

    // Pressed again because the first chord let both go. Space asks for no modifiers, so its state
    // must be 0.
    hold(XK_Control_L, true);
    hold(XK_Alt_L, true);
    sender.send(KeyChord::stroke(*KeyChord::parse("space"), platform::AppKind::other));
    ASSERT_TRUE(client->waitLine(QString("release %1 ").arg(XK_space, 0, 16)));
    EXPECT_EQ(client->with(QString("press %1 ").arg(XK_space, 0, 16)),
              QStringList{QString("press %1 0").arg(XK_space, 0, 16)});
    // The held keys were let go and not pressed again.
    const QStringList ctrl = client->with(QString("press %1 ").arg(XK_Control_L, 0, 16));
    const QStringList ctrlUp = client->with(QString("release %1 ").arg(XK_Control_L, 0, 16));
    // Had the sender pressed Control again after a chord, there would be one press more than
    // releases.
    EXPECT_EQ(ctrl.size(), ctrlUp.size());
}

struct MediaFixture : DesktopFixture {
    base::ManualScheduler scheduler;
    platform::XTestKeySender sender;
    platform::MprisMediaPlayers players;
    platform::NoHaptics haptics;
    automation::Keys keys{{sender, players, haptics, scheduler, {}, {}, {}, {}}};
};

TEST_F(MediaFixture, APlayerOnTheBusGetsOnePlayPauseAndNoKey) {
    unsigned win = 0;
    auto client = probe("TuloProbe", "Media", &win);
    activate(win);
    Child player(TULO_MPRIS_PROBE, {"tuloprobe", "Paused"});
    // Without this wait the command could be sent before the player is on the bus, and go out as a
    // key instead.
    ASSERT_TRUE(player.waitLine("ready"));
    keys.media(automation::Keys::playPause);
    ASSERT_TRUE(player.waitLine("PlayPause"));
    keys.media(automation::Keys::nextTrack);
    ASSERT_TRUE(player.waitLine("Next"));
    // Counted after Next has arrived: a second PlayPause from the first command would have been
    // delivered ahead of it.
    EXPECT_EQ(player.with("PlayPause").size(), 1);
    EXPECT_TRUE(client->with(QString("press %1").arg(XF86XK_AudioPlay, 0, 16)).isEmpty());
}

TEST_F(MediaFixture, ThePlayingPlayerIsPreferred) {
    // The paused player comes first both by start and by name, so simply taking the first one
    // would fail the test.
    Child paused(TULO_MPRIS_PROBE, {"apaused", "Paused"});
    Child playing(TULO_MPRIS_PROBE, {"zplaying", "Playing"});
    ASSERT_TRUE(paused.waitLine("ready"));
    ASSERT_TRUE(playing.waitLine("ready"));
    keys.media(automation::Keys::previousTrack);
    ASSERT_TRUE(playing.waitLine("Previous"));
    EXPECT_TRUE(paused.with("Previous").isEmpty());
}

// Needs a session bus without any MPRIS player, as the key is only the fallback.
TEST_F(MediaFixture, WithoutAPlayerTheMediaKeyGoesDownAndUp) {
    unsigned win = 0;
    auto client = probe("TuloProbe", "Media", &win);
    activate(win);
    keys.media(automation::Keys::playPause);
    const QString sym = QString::number(XF86XK_AudioPlay, 16);
    // Waiting for the release means the press has been read as well, so both can be counted.
    ASSERT_TRUE(client->waitLine("release " + sym));
    EXPECT_EQ(client->with("press " + sym), QStringList{"press " + sym + " 0"});
    EXPECT_EQ(client->with("release " + sym).size(), 1);
}

} // namespace
