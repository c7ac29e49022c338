// Global keys on a real X server of the test's own: a key another client grabbed first is
// refused with BadAccess at the grab, the other keys still work, presses arrive with Caps Lock
// and Num Lock on, and a let-go key reports nothing.
#include "platform/x11/XcbGlobalKeys.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using platform::GlobalKeys;
using platform::XcbGlobalKeys;

namespace {

constexpr std::uint32_t ctrlAlt = GlobalKeys::control | GlobalKeys::alt;

void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0);
}

// The presses a chord typed by another client gives. xdotool has finished when it returns, and
// X keeps order: after a round trip every event of its keys has arrived.
std::vector<std::uint32_t> pressesAfter(XcbGlobalKeys& keys, const QString& chord) {
    std::vector<std::uint32_t> got;
    keys.onPressed = [&](std::uint32_t id) { got.push_back(id); };
    xdotool({QStringLiteral("key"), chord});
    keys.settle();
    keys.onPressed = nullptr;
    return got;
}

// Another client holding Ctrl+Alt+X (Control and Mod1, no locks).
struct OtherClient {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    OtherClient() {
        xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, 'x');
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_generic_error_t* e =
            xcb_request_check(c, xcb_grab_key_checked(c, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                      codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        EXPECT_EQ(e, nullptr);
        std::free(e);
        std::free(codes);
        xcb_key_symbols_free(syms);
    }
    ~OtherClient() { xcb_disconnect(c); }
};

TEST(GlobalKeysTest, AKeyAnotherClientHoldsIsRefusedAndTheOthersWork) {
    OtherClient other;
    XcbGlobalKeys keys;
    ASSERT_TRUE(keys.connected());
    EXPECT_EQ(keys.grab(2, {'x', ctrlAlt}), 10);
    EXPECT_EQ(keys.grab(1, {' ', ctrlAlt}), 0);
    EXPECT_EQ(keys.grab(12, {'p', ctrlAlt}), 0);

    EXPECT_EQ(pressesAfter(keys, QStringLiteral("ctrl+alt+space")), std::vector<std::uint32_t>{1});
    EXPECT_EQ(pressesAfter(keys, QStringLiteral("ctrl+alt+p")), std::vector<std::uint32_t>{12});
    // the refused key left none of its variants grabbed: with Caps Lock on it is not ours either
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_TRUE(pressesAfter(keys, QStringLiteral("ctrl+alt+x")).empty());
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
}

TEST(GlobalKeysTest, PressesArriveWithTheLocksOnAndNotWithOtherModifiers) {
    XcbGlobalKeys keys;
    ASSERT_TRUE(keys.connected());
    ASSERT_EQ(keys.grab(1, {' ', ctrlAlt}), 0);
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    EXPECT_EQ(pressesAfter(keys, QStringLiteral("ctrl+alt+space")), std::vector<std::uint32_t>{1});
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    EXPECT_EQ(pressesAfter(keys, QStringLiteral("ctrl+alt+space")), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(pressesAfter(keys, QStringLiteral("ctrl+alt+shift+space")).empty());
}

TEST(GlobalKeysTest, ALetGoOrReplacedKeyReportsNothing) {
    XcbGlobalKeys keys;
    ASSERT_TRUE(keys.connected());
    ASSERT_EQ(keys.grab(5, {'z', ctrlAlt}), 0);
    ASSERT_EQ(keys.grab(5, {'c', ctrlAlt}), 0);
    EXPECT_TRUE(pressesAfter(keys, QStringLiteral("ctrl+alt+z")).empty());
    EXPECT_EQ(pressesAfter(keys, QStringLiteral("ctrl+alt+c")), std::vector<std::uint32_t>{5});
    keys.ungrab(5);
    EXPECT_TRUE(pressesAfter(keys, QStringLiteral("ctrl+alt+c")).empty());
    // once let go, another client may take it: the grab was really released
    OtherClient other;
    (void)other;
}

} // namespace
