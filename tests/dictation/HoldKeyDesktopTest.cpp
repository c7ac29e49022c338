// The hold key on a real X server: raw key events reach the desktop watcher whatever has the
// focus, by key symbol, without the key being grabbed.
#include "platform/x11/XcbDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

TEST(HoldKeyDesktop, RawKeysArriveByTheirSymbol) {
    platform::XcbDesktop desk;
    ASSERT_TRUE(desk.available());
    std::vector<std::pair<std::uint32_t, bool>> got;
    desk.setRawKeyHandler([&](std::uint32_t sym, bool press) { got.emplace_back(sym, press); });
    (void)desk.activeWindow(); // a round trip: the selection is in place

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
    auto code = [&](xcb_keysym_t sym) {
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> list(xcb_key_symbols_get_keycode(syms, sym),
                                                                  &std::free);
        return list ? list.get()[0] : xcb_keycode_t(0);
    };
    const std::uint32_t controlR = 0xffe4, escape = 0xff1b;
    for (const std::uint32_t sym : {controlR, escape}) {
        const xcb_keycode_t k = code(sym);
        ASSERT_NE(k, 0);
        xcb_test_fake_input(c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, root, 0, 0, 0);
    }
    xcb_flush(c);
    QElapsedTimer t;
    t.start();
    while (got.size() < 4 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::vector<std::pair<std::uint32_t, bool>> expected{
        {controlR, true}, {controlR, false}, {escape, true}, {escape, false}};
    EXPECT_EQ(got, expected);
    xcb_key_symbols_free(syms);
    xcb_disconnect(c);
}

} // namespace
