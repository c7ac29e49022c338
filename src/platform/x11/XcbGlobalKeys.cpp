/*
 * Turns a key symbol with modifier flags into passive grabs on the root window, and turns the key
 * presses that follow back into the ids they were grabbed under. The constructor opens the
 * connection, reads the modifier map and ties the socket to drain(). grab() looks up keycodes and
 * real modifier bits, and keeps an entry in grabs_ only when the server accepted the whole set.
 * drain() matches presses against those entries and reports them through onPressed. Grabbing,
 * releasing and matching share the three modifier masks, so they must agree on them.
 */
#include "platform/x11/XcbGlobalKeys.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace platform {

namespace {
constexpr xcb_keysym_t altL = 0xffe9;
constexpr xcb_keysym_t numLock = 0xff7f;
constexpr xcb_keysym_t scrollLock = 0xff14;

// xcb hands out replies, errors and events as malloc'd blocks, so they go back through free() and
// not delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;
} // namespace

XcbGlobalKeys::XcbGlobalKeys(const char* display, QObject* parent) : QObject(parent) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display, &screenNumber);
    // A failed xcb_connect still yields an object that has to be disconnected, so the error state
    // decides. After an early return connection_ stays null, which the destructor, grab(),
    // settle() and drain() test for.
    if (c == nullptr || xcb_connection_has_error(c) != 0) {
        if (c != nullptr) xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display's screen number picks the root window: for screen 1 the iterator advances once.
    // A number past the last screen leaves rem at 0.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    root_ = it.data->root;
    symbols_ = xcb_key_symbols_alloc(c);
    readModifiers();
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

XcbGlobalKeys::~XcbGlobalKeys() {
    if (connection_ == nullptr) return;
    // The notifier goes before the disconnect closes the descriptor it watches. Left to the
    // QObject parent, it would be deleted only after that.
    delete notifier_;
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(connection_);
}

// Finds which modifier bits carry Alt, Num Lock and Scroll Lock, as X leaves that to the keymap.
// The reply is a flat table of eight rows: with 4 codes a row, index 13 is row 3, so its bit is 1
// << 3 = 8.
void XcbGlobalKeys::readModifiers() {
    altMask_ = numMask_ = scrollMask_ = 0;
    Reply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!reply) return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int per = reply->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int k = 0; k < per; ++k) {
            const xcb_keycode_t code = codes[mod * per + k];
            // Rows with fewer keys than the widest one are padded with keycode 0.
            if (code == 0) continue;
            for (int col = 0; col < 4; ++col) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols_, code, col);
                const auto bit = static_cast<std::uint16_t>(1u << mod);
                // For Alt the first modifier that has Alt_L wins; for the two locks the last one
                // found does.
                if (sym == altL && altMask_ == 0) altMask_ = bit;
                if (sym == numLock) numMask_ = bit;
                if (sym == scrollLock) scrollMask_ = bit;
            }
        }
    }
    // Without Alt_L among the modifiers, the usual place of Alt.
    if (altMask_ == 0) altMask_ = XCB_MOD_MASK_1;
}

// Control and Shift have fixed bits, Alt the one found in the keymap. With Alt on Mod1, control
// and alt together give 4 | 8 = 12.
std::uint16_t XcbGlobalKeys::mask(std::uint32_t modifiers) const {
    std::uint16_t m = 0;
    if ((modifiers & control) != 0) m |= XCB_MOD_MASK_CONTROL;
    if ((modifiers & alt) != 0) m |= altMask_;
    if ((modifiers & shift) != 0) m |= XCB_MOD_MASK_SHIFT;
    return m;
}

// A passive grab fires only on an exact modifier state, so a key needs one grab for each mix of
// locks that may be on. The eight subsets are built and duplicates dropped: with Num Lock at 0x10
// and no Scroll Lock (0), what remains is 0, 0x02, 0x10 and 0x12.
std::vector<std::uint16_t> XcbGlobalKeys::lockVariants() const {
    const std::uint16_t locks[] = {XCB_MOD_MASK_LOCK, numMask_, scrollMask_};
    std::vector<std::uint16_t> out;
    for (unsigned subset = 0; subset < 8; ++subset) {
        std::uint16_t m = 0;
        for (unsigned i = 0; i < 3; ++i)
            if ((subset & (1u << i)) != 0) m |= locks[i];
        bool seen = false;
        for (std::uint16_t o : out)
            seen = seen || o == m;
        if (!seen) out.push_back(m);
    }
    return out;
}

// One symbol can sit on several keys, so all their codes are returned. The list ends at
// XCB_NO_SYMBOL; a symbol the layout lacks gives an empty result.
std::vector<std::uint8_t> XcbGlobalKeys::keycodes(std::uint32_t keysym) const {
    std::vector<std::uint8_t> out;
    std::unique_ptr<xcb_keycode_t, Free> list(xcb_key_symbols_get_keycode(symbols_, keysym));
    if (!list) return out;
    for (const xcb_keycode_t* k = list.get(); *k != XCB_NO_SYMBOL; ++k)
        out.push_back(*k);
    return out;
}

// Sends all requests before waiting for the first answer, so that 2 codes with 4 variants do not
// cost 8 separate waits. Each cookie is checked even after a failure, and the first error code is
// the one returned; 0 means all were accepted.
int XcbGlobalKeys::grabCodes(const std::vector<std::uint8_t>& codes, std::uint16_t mods) {
    std::vector<xcb_void_cookie_t> cookies;
    const std::vector<std::uint16_t> variants = lockVariants();
    cookies.reserve(codes.size() * variants.size());
    for (std::uint8_t code : codes)
        for (std::uint16_t lock : variants)
            cookies.push_back(xcb_grab_key_checked(connection_, 1, root_,
                                                   static_cast<std::uint16_t>(mods | lock), code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    int status = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
        Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        if (error && status == 0) status = error->error_code;
    }
    if (status != 0) release(codes, mods);
    return status;
}

void XcbGlobalKeys::release(const std::vector<std::uint8_t>& codes, std::uint16_t mods) {
    // Ungrabbing touches only this client's grabs, so variants another client holds stay its own.
    for (std::uint8_t code : codes)
        for (std::uint16_t lock : lockVariants())
            xcb_ungrab_key(connection_, code, root_, static_cast<std::uint16_t>(mods | lock));
    // xcb only buffers the ungrabs, and nobody waits for an answer to them, so without a flush
    // they could sit unsent until some later request.
    xcb_flush(connection_);
}

int XcbGlobalKeys::grab(std::uint32_t id, Key key) {
    // An id holds one key at a time. The old grab goes first, so when the new one fails the id is
    // left with none.
    ungrab(id);
    if (connection_ == nullptr) return noConnection;
    std::vector<std::uint8_t> codes = keycodes(key.keysym);
    // A key the layout cannot type: nothing to grab, as X would say of a bad key code.
    if (codes.empty()) return 2; // BadValue
    const int status = grabCodes(codes, mask(key.modifiers));
    if (status == 0) grabs_[id] = Grabbed{key, std::move(codes)};
    return status;
}

void XcbGlobalKeys::ungrab(std::uint32_t id) {
    auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    release(it->second.codes, mask(it->second.key.modifiers));
    grabs_.erase(it);
}

// Everything is released under the old codes and masks before readModifiers() replaces the masks.
// Releasing and grabbing entry by entry would also go wrong when two keys swap codes, as the
// second release would drop the first key's new grab. An entry whose key is gone or refused is
// erased.
void XcbGlobalKeys::regrabAll() {
    for (auto& [id, g] : grabs_)
        release(g.codes, mask(g.key.modifiers));
    readModifiers();
    for (auto it = grabs_.begin(); it != grabs_.end();) {
        it->second.codes = keycodes(it->second.key.keysym);
        if (it->second.codes.empty() || grabCodes(it->second.codes, mask(it->second.key.modifiers)) != 0)
            it = grabs_.erase(it);
        else
            ++it;
    }
}

void XcbGlobalKeys::settle() {
    if (connection_ == nullptr) return;
    // The focus itself does not matter. Any request with a reply would do, as waiting for it pulls
    // the earlier events into xcb's queue.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    drain();
}

// Empties the queue first and calls onPressed last, so a handler that calls grab() or ungrab()
// cannot change grabs_ while it is being walked.
void XcbGlobalKeys::drain() {
    if (connection_ == nullptr) return;
    std::vector<std::uint32_t> pressed;
    bool remapped = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        Reply<xcb_generic_event_t> event(raw);
        // The top bit only marks events another client sent, so it is dropped before the type is
        // compared.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            const std::uint16_t locks = XCB_MOD_MASK_LOCK | numMask_ | scrollMask_;
            // Locks are removed, and so are the mouse button bits above the low eight. With Num
            // Lock at 0x10, a state of 0x11c becomes 0x0c, which is Control with Mod1.
            const std::uint16_t held = press->state & static_cast<std::uint16_t>(~locks) & 0xff;
            for (const auto& [id, g] : grabs_) {
                bool ours = false;
                for (std::uint8_t code : g.codes)
                    ours = ours || code == press->detail;
                if (ours && held == mask(g.key.modifiers)) {
                    // The press made the grab active until the key comes up, and while it is,
                    // every key goes to us: a chord the app sends for it (the copy of the
                    // selection) would reach us instead of the app in front.
                    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
                    xcb_flush(connection_);
                    pressed.push_back(id);
                    break;
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event.get());
            // symbols_ caches the keymap, so it has to be refreshed before regrabAll() looks up
            // codes. The flag makes several notifications read together cost one regrab.
            xcb_refresh_keyboard_mapping(symbols_, mapping);
            if (mapping->request != XCB_MAPPING_POINTER) remapped = true;
        }
    }
    if (remapped) regrabAll();
    for (std::uint32_t id : pressed)
        if (onPressed) onPressed(id);
}

} // namespace platform
