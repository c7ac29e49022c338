// The running app's hot keys on the test's own X server: a key another client grabbed first is
// logged and skipped, and the keys typed by another client reach the island, with Caps Lock and
// Num Lock on too.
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

void type(const char* chord) {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(chord)}), 0);
}

// Runs the app's loop until `done` holds; the limit is a safety net, not a timing check.
bool until(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(HotKeyApp, AKeyHeldElsewhereIsLoggedAndTheOtherKeysWork) {
    ScratchDir home;
    ScopedEnv config("XDG_CONFIG_HOME", home.file("config"));
    ScopedEnv data("XDG_DATA_HOME", home.file("data"));
    // Another client holds Ctrl+Alt+X before the app starts.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(other);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, 'x');
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    std::free(
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                      codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    std::free(codes);
    xcb_key_symbols_free(syms);

    logged.clear();
    base::setLogSink(collect);
    TuloApp tulo;
    tulo.launch(false);
    base::setLogSink(nullptr);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "could not register hotkey 2 (status 10)"), 1);
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& l) { return l.rfind("could not register", 0) == 0; }),
              1);
    Hub& hub = tulo.hub();
    ASSERT_EQ(hub.phase(), Phase::compact);

    type("ctrl+alt+space");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::open; }));
    type("ctrl+alt+space");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::compact; }));

    type("Num_Lock");
    type("Caps_Lock");
    type("ctrl+alt+space");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::open; }));
    type("ctrl+alt+space");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::compact; }));
    type("Caps_Lock");
    type("Num_Lock");

    type("ctrl+alt+p");
    EXPECT_TRUE(until([&] { return hub.phase() == Phase::open && hub.tab() == Tab::tray; }));
    xcb_disconnect(other);
}

} // namespace
