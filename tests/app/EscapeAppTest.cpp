// Escape and the recipe strip in the running app on the test's own X server: Escape typed by
// another client closes a strip opened by the hot key's path; with a strip held open by a press it
// is never taken and reaches the focused window; held by another client first, the strip still
// works, one line says so, and Escape stays that client's.
#include "app/TuloApp.h"
#include "base/Log.h"
#include "island/Hub.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using testing_support::ScopedEnv;
using testing_support::ScratchDir;

namespace {

std::vector<std::string> logged;
void collect(std::string_view line) {
    logged.emplace_back(line);
}

void type(const char* key) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)}),
              0);
}

// Runs the app's loop until `done` holds; the limit is a safety net, not a timing check.
bool until(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A window of another client that reports the keys it receives, focused.
struct Probe {
    QProcess p;
    QByteArray out;
    Probe() {
        p.start(QStringLiteral(TULO_KEY_PROBE),
                {QStringLiteral("probe"), QStringLiteral("Probe"), QStringLiteral("Keys")});
        QObject::connect(&p, &QProcess::readyReadStandardOutput,
                         [this] { out += p.readAllStandardOutput(); });
    }
    ~Probe() {
        p.kill();
        p.waitForFinished(2000);
    }
    bool focus() {
        if (!until([&] { return out.contains('\n'); })) return false;
        const QString id = QString::fromLatin1(out.left(out.indexOf('\n'))).mid(7);
        return QProcess::execute(QStringLiteral("xdotool"),
                                 {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}) == 0;
    }
};

class EscapeApp : public ::testing::Test {
protected:
    ScratchDir home;
    ScopedEnv config{"XDG_CONFIG_HOME", home.file("config")};
    ScopedEnv data{"XDG_DATA_HOME", home.file("data")};
    void SetUp() override {
        logged.clear();
        base::setLogSink(collect);
    }
    void TearDown() override { base::setLogSink(nullptr); }
    static long escapeLines() {
        return std::count(logged.begin(), logged.end(), "could not register hotkey 9 (status 10)");
    }
};

TEST_F(EscapeApp, EscapeClosesAClickStripAndReachesOtherWindowsOtherwise) {
    Probe probe;
    ASSERT_TRUE(probe.focus());
    TuloApp tulo;
    tulo.launch(false);
    Hub& hub = tulo.hub();

    hub.showRecipes(false);
    ASSERT_EQ(hub.phase(), Phase::recipes);
    type("Escape");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::compact; }));
    EXPECT_FALSE(probe.out.contains("press ff1b")) << "taken while the strip showed";

    // Closed, the strip keeps nothing: Escape reaches the focused window again.
    type("Escape");
    EXPECT_TRUE(until([&] { return probe.out.contains("press ff1b"); }));

    // Held open by a press, the strip never takes Escape.
    probe.out.clear();
    hub.showRecipes(true);
    type("Escape");
    EXPECT_TRUE(until([&] { return probe.out.contains("press ff1b"); }));
    EXPECT_EQ(hub.phase(), Phase::recipes);
    hub.collapse();
    EXPECT_EQ(escapeLines(), 0);
}

TEST_F(EscapeApp, EscapeHeldByAnotherClientIsLoggedAndTheStripStillWorks) {
    // Another client holds plain Escape before the strip opens.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, 0xff1b);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::free(xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, 0, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    std::free(codes);
    xcb_key_symbols_free(syms);

    TuloApp tulo;
    tulo.launch(false);
    Hub& hub = tulo.hub();
    hub.showRecipes(false);
    EXPECT_EQ(escapeLines(), 1);
    type("Escape");
    QApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(hub.phase(), Phase::recipes) << "Escape is the other client's";
    // The strip closes the other ways, and the other hot keys still answer.
    hub.collapse();
    EXPECT_EQ(hub.phase(), Phase::compact);
    type("ctrl+alt+space");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::open; }));
    EXPECT_EQ(escapeLines(), 1);
    xcb_disconnect(other);
}

} // namespace
