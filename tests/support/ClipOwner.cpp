// A stand-in app that owns the CLIPBOARD and serves it over plain xcb, so tests can offer exactly
// the targets, sizes and misbehaviour they need.
//   clip_owner [--hang] [--incr BYTES] TYPE=TEXT | TYPE@FILE | TYPE*COUNT ...
// TYPE=TEXT offers TEXT; TYPE@FILE the file's bytes; TYPE*COUNT COUNT bytes of a repeating
// pattern. --hang answers nothing but TARGETS. Values over the --incr size (64 KiB by default)
// go over INCR. Prints "ready" once it owns the clipboard; exits when it loses it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Set by main before the first atom() call, which depends on it.
xcb_connection_t* c = nullptr;

// Creates the atom when the server has none by that name, and waits for the reply on each call. A
// failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(const std::string& name) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// One INCR transfer, recognised by its requestor window and property together. It holds its own
// copy of the value; sent counts the bytes already written, so it is also the offset of the next
// chunk.
struct Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0, type = 0;
    std::string data;
    std::size_t sent = 0;
    bool done = false;
};

} // namespace

int main(int argc, char** argv) {
    bool hang = false;
    std::size_t incr = 64 * 1024;
    std::vector<std::pair<std::string, std::string>> offers;
    for (int i = 1; i < argc; ++i) {
        // The kind of offer depends on which separator is tested first, not on which stands first
        // in the text: '=' is tried before '@' and '*', so text/plain=a@b offers the text a@b.
        std::string a = argv[i];
        if (a == "--hang") {
            hang = true;
        } else if (a == "--incr" && i + 1 < argc) {
            incr = std::strtoull(argv[++i], nullptr, 10);
        } else if (auto eq = a.find('='); eq != std::string::npos) {
            offers.emplace_back(a.substr(0, eq), a.substr(eq + 1));
        } else if (auto at = a.find('@'); at != std::string::npos) {
            std::ifstream in(a.substr(at + 1), std::ios::binary);
            // A file that can't be opened reads as nothing, so its type is still offered, with an
            // empty value.
            offers.emplace_back(a.substr(0, at), std::string(std::istreambuf_iterator<char>(in), {}));
        } else if (auto star = a.find('*'); star != std::string::npos) {
            // A count of 28 gives the letters a to z followed by ab, so a test can tell a lost or
            // repeated chunk by its content.
            const std::size_t n = std::strtoull(a.c_str() + star + 1, nullptr, 10);
            std::string value(n, 'x');
            for (std::size_t k = 0; k < n; ++k)
                value[k] = static_cast<char>('a' + k % 26);
            offers.emplace_back(a.substr(0, star), std::move(value));
        }
    }

    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) return 2;
    // The display string may name a screen other than the first, and the window must be created
    // under that screen's root.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t win = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), incrAtom = atom("INCR");
    std::map<xcb_atom_t, std::string> values;
    std::vector<xcb_atom_t> list{targets};
    for (const auto& [type, value] : offers) {
        const xcb_atom_t a = atom(type);
        values[a] = value;
        list.push_back(a);
    }
    xcb_set_selection_owner(c, win, clipboard, XCB_CURRENT_TIME);
    // Asking for the owner forces a round trip, so the server has handled the claim before "ready"
    // is printed.
    auto* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (owner == nullptr || owner->owner != win) return 3;
    std::free(owner);
    std::printf("ready\n");
    // Output to a pipe is held in a buffer, and the parent is waiting for this line.
    std::fflush(stdout);

    std::vector<Transfer> transfers;
    // A null event means the connection broke, which ends the loop just as losing the clipboard
    // does.
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        // The top bit only marks events that came through SendEvent, so it is masked off before
        // comparing.
        const int kind = ev->response_type & 0x7f;
        if (kind == XCB_SELECTION_CLEAR) {
            std::free(ev);
            break;
        }
        if (kind == XCB_SELECTION_REQUEST) {
            const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(ev);
            xcb_selection_notify_event_t n{};
            n.response_type = XCB_SELECTION_NOTIFY;
            n.time = req->time;
            n.requestor = req->requestor;
            n.selection = req->selection;
            n.target = req->target;
            // A notify with no property tells the requestor it was refused. This value stays when
            // the target is not on offer.
            n.property = XCB_ATOM_NONE;
            // Obsolete clients may name no property; ICCCM has the owner use the target atom in
            // its place.
            const xcb_atom_t property = req->property == XCB_ATOM_NONE ? req->target : req->property;
            if (req->target == targets) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, XCB_ATOM_ATOM, 32,
                                    static_cast<std::uint32_t>(list.size()), list.data());
                n.property = property;
            } else if (hang) {
                std::free(ev);
                continue; // never answers
            } else if (auto v = values.find(req->target); v != values.end()) {
                if (v->second.size() > incr) {
                    const std::uint32_t size = static_cast<std::uint32_t>(v->second.size());
                    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
                    // Selected before the INCR property is written, so that its deletion, which
                    // starts the transfer, can't be missed. Event masks are kept per client, so
                    // the requestor's own selection is untouched.
                    xcb_change_window_attributes(c, req->requestor, XCB_CW_EVENT_MASK, mask);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, incrAtom, 32, 1,
                                        &size);
                    transfers.push_back(Transfer{req->requestor, property, req->target, v->second, 0, false});
                } else {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, req->target, 8,
                                        static_cast<std::uint32_t>(v->second.size()), v->second.data());
                }
                n.property = property;
            }
            xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
            xcb_flush(c);
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            // The writes made here raise notifications too, with another state. Only a deletion
            // says that the requestor has read the last piece.
            if (p->state == XCB_PROPERTY_DELETE) {
                for (auto& t : transfers) {
                    if (t.done || t.requestor != p->window || t.property != p->atom) continue;
                    // With --incr 4 and 10 bytes, successive deletions write 4, 4, 2 and then 0
                    // bytes. The empty write is what tells the requestor that the value is
                    // complete, so done is set only then.
                    const std::size_t chunk = std::min<std::size_t>(incr, t.data.size() - t.sent);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8,
                                        static_cast<std::uint32_t>(chunk), t.data.data() + t.sent);
                    t.sent += chunk;
                    if (chunk == 0) t.done = true;
                    xcb_flush(c);
                }
            }
        }
        std::free(ev);
    }
    xcb_disconnect(c);
    return 0;
}
