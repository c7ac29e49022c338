/*
 * Turns a key symbol with modifiers into presses and releases that the X server handles like real
 * typing. send looks the symbol up in syms_, or puts it on an empty key, then gathers the
 * modifiers to press and those the user is holding, and lets keyplan set the order of events.
 * syms_ and modifierRows_ mirror server state, and readEvents renews them when a mapping notify
 * arrives. Without a connection or XTest, xtest_ stays false and send does nothing.
 */
#include "platform/x11/XTestKeySender.h"

#include "base/Log.h"
#include "platform/x11/KeyPlan.h"

#include <QSocketNotifier>
#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace platform {
namespace {

// Owns a reply that xcb allocated with malloc and leaves to the caller to free. It is null when
// the request failed, so test it before using the arrow. A copy would free the block twice.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Modifier rows whose held keys a stroke lets go of: Shift, Control, Mod1 (Alt), Mod4 (Super),
// Mod5 (AltGr). Lock (1) and Mod2 (Num Lock) stay as they are.
constexpr int releasedRows[] = {0, 2, 3, 6, 7};

} // namespace

XTestKeySender::XTestKeySender(QObject* parent) : QObject(parent) {
    c_ = xcb_connect(nullptr, nullptr);
    if (!c_ || xcb_connection_has_error(c_)) {
        base::log("the X server could not be reached; key chords are off");
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    const auto* ext = xcb_get_extension_data(c_, &xcb_test_id);
    if (ext && ext->present) {
        // XTest counts as usable once the server has answered the version query, not merely
        // because the extension is listed.
        Reply v(xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 2), nullptr));
        xtest_ = static_cast<bool>(v);
    }
    if (!xtest_) base::log("the XTest extension is missing; key chords are off");
    syms_ = xcb_key_symbols_alloc(c_);
    readModifierMap();
    // The server tells every client when the keymap changes; nothing else arrives here.
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XTestKeySender::readEvents);
}

XTestKeySender::~XTestKeySender() {
    // The notifier goes first, as it watches the descriptor that xcb_disconnect closes.
    notifier_.reset();
    if (syms_) xcb_key_symbols_free(syms_);
    if (c_) xcb_disconnect(c_);
}

void XTestKeySender::readEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        // The top bit marks an event sent by another client; masking it leaves the event code.
        if ((e->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
            auto* m = reinterpret_cast<xcb_mapping_notify_event_t*>(e);
            xcb_refresh_keyboard_mapping(syms_, m);
            if (m->request == XCB_MAPPING_MODIFIER) readModifierMap();
        }
        std::free(e);
    }
}

void XTestKeySender::readModifierMap() {
    // The eight rows exist even if the request fails, so send can index them by modifier without a
    // check.
    modifierRows_.assign(8, {});
    Reply r(xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr));
    if (!r) return;
    const int per = r->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(r.p);
    // The keycodes lie in one flat array and zeros fill unused places. With four per modifier,
    // Control (row 2) has entries 8 to 11.
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < per; ++i)
            if (xcb_keycode_t k = codes[row * per + i]) modifierRows_[std::size_t(row)].push_back(k);
}

std::uint8_t XTestKeySender::keycodeOf(std::uint32_t keysym, bool* shifted) {
    *shifted = false;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms_, keysym);
    if (!codes) return 0;
    std::uint8_t found = 0;
    // A zero ends the list. Column 0 is the plain symbol and column 1 the one with Shift; a symbol
    // found in neither gives 0, and send then tries a spare key.
    for (xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL && !found; ++k) {
        if (xcb_key_symbols_get_keysym(syms_, *k, 0) == keysym) {
            found = *k;
        } else if (xcb_key_symbols_get_keysym(syms_, *k, 1) == keysym) {
            found = *k;
            *shifted = true;
        }
    }
    std::free(codes);
    return found;
}

std::uint8_t XTestKeySender::spareKeycodeFor(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    // From the top down: the high keycodes are the ones layouts leave empty.
    for (int k = setup->max_keycode; k >= setup->min_keycode; --k) {
        bool empty = true;
        for (int col = 0; col < 4 && empty; ++col)
            empty = xcb_key_symbols_get_keysym(syms_, xcb_keycode_t(k), col) == XCB_NO_SYMBOL;
        if (!empty) continue;
        // With the symbol in both columns, Shift makes no difference to what the key yields.
        const xcb_keysym_t both[2] = {keysym, keysym};
        // The server answers in request order, so the reply to the focus query below proves that
        // the new mapping is in place before the key is pressed.
        xcb_change_keyboard_mapping(c_, 1, xcb_keycode_t(k), 2, both);
        // Our own table learns of it from the notify; until then use the keycode directly.
        Reply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        return std::uint8_t(k);
    }
    return 0;
}

void XTestKeySender::send(const KeyStroke& stroke) {
    if (!xtest_) return;
    bool shifted = false;
    std::uint8_t key = keycodeOf(stroke.keysym, &shifted);
    if (!key) key = spareKeycodeFor(stroke.keysym);
    if (!key) return;

    std::vector<std::uint8_t> mods;
    auto add = [&](std::uint32_t sym, int row) {
        bool s = false;
        std::uint8_t k = keycodeOf(sym, &s);
        // When no key carries the symbol itself, the first key of that modifier's row serves
        // instead.
        if (!k && !modifierRows_[std::size_t(row)].empty()) k = modifierRows_[std::size_t(row)].front();
        if (k) mods.push_back(k);
    };
    if (stroke.modifiers & modControl) add(XK_Control_L, 2);
    if (stroke.modifiers & modAlt) add(XK_Alt_L, 3);
    if ((stroke.modifiers & modShift) || shifted) add(XK_Shift_L, 0);

    std::vector<std::uint8_t> held;
    Reply keymap(xcb_query_keymap_reply(c_, xcb_query_keymap(c_), nullptr));
    if (keymap) {
        // The reply holds one bit per keycode: keycode 50 is bit 2 of byte 6.
        for (int row : releasedRows)
            for (std::uint8_t k : modifierRows_[std::size_t(row)])
                if (keymap->keys[k / 8] & (1u << (k % 8))) held.push_back(k);
    }
    for (const keyplan::Event& e : keyplan::plan(held, mods, key))
        xcb_test_fake_input(c_, e.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, e.keycode, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
    // The fake events may wait in xcb's output buffer until this flush.
    xcb_flush(c_);
}

} // namespace platform
