// A stand-in X client for tests: one window with the WM_CLASS, _NET_WM_PID and title given on the
// command line (and a _NET_WM_ICON when a fourth argument says "icon"). Prints "window <id>" once mapped,
// then "press <keysym> <state>" and "release <keysym> <state>" (hex keysym of the key's first level, decimal
// modifier state) for every key event it receives, one line each, flushed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: key_probe INSTANCE CLASS TITLE [icon]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 100, 100, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    std::string cls = std::string(argv[1]) + '\0' + argv[2] + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(cls.size()), cls.data());
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(std::strlen(argv[3])), argv[3]);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(argv[3])), argv[3]);
    if (argc > 4 && std::strcmp(argv[4], "icon") == 0) {
        // A 2x2 picture, opaque red, behind a bogus oversized one the reader must skip safely.
        const uint32_t icon[] = {2, 2, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000, 4000, 4000};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 32,
                            sizeof icon / 4, icon);
    }
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("window %u\n", w);
    std::fflush(stdout);

    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            std::printf("%s %x %u\n", type == XCB_KEY_PRESS ? "press" : "release",
                        unsigned(xcb_key_symbols_get_keysym(syms, k->detail, 0)), unsigned(k->state));
            std::fflush(stdout);
        } else if (type == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(syms, reinterpret_cast<xcb_mapping_notify_event_t*>(e));
        }
        std::free(e);
    }
    xcb_key_symbols_free(syms);
    xcb_disconnect(c);
    return 0;
}
