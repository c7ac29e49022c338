/*
 * Watches and arranges the X desktop over a connection of its own, beside Qt's. The constructor
 * selects raw input, drag-selection and root-window events; a socket notifier then wakes
 * readEvents(), which turns them into handler calls. Queries such as the pointer position or the
 * window list are round trips on the same connection, made on demand. The stacking part remembers
 * a level for each window given to setLevel() and raises those windows again when a managed one
 * lands above them. When the X server cannot be reached the connection stays null, and queries
 * fall back to Qt or answer empty.
 */
#include "platform/x11/XcbDesktop.h"

#include "base/Log.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/QtScreens.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace platform {

namespace {

// Owns one xcb reply and frees it at the end of the scope. Null means that the request failed, so
// test it before using the arrow.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Null without a Qt application, or when Qt is not running on X11.
xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// X numbers the left button 1 and the right one 3; the middle and side buttons become `other`.
// readEvents() sorts out wheel steps before it calls this.
PointerMonitor::Button buttonOf(std::uint32_t detail) {
    if (detail == 1) return PointerMonitor::Button::left;
    if (detail == 3) return PointerMonitor::Button::right;
    return PointerMonitor::Button::other;
}

// Wheel "buttons" are scrolls, not clicks.
bool isWheel(std::uint32_t detail) {
    return detail >= 4 && detail <= 7;
}

// XInput expects the mask words directly behind the header. One 32-bit word holds the bits used
// here, hence the mask_len of 1 in selectMotion().
struct XiMask {
    xcb_input_event_mask_t head;
    std::uint32_t mask;
};

} // namespace

// Each extension is optional: a missing one switches off what depends on it and the setup goes on.
// Without a connection the constructor ends early, with no notifier, so readEvents() is not woken.
XcbDesktop::XcbDesktop(QObject* parent) : QObject(parent) {
    const QByteArray display = qgetenv("DISPLAY");
    c_ = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber_);
    if (!c_ || xcb_connection_has_error(c_)) {
        base::log("the X server could not be reached; global pointer events are off");
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber_ && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;

    const auto* setup = xcb_get_setup(c_);
    // A client's window ids all carry the base of its connection. Qt creates its windows on its
    // own connection, so isOwnWindow() needs both ranges.
    ownIdRanges_.emplace_back(setup->resource_id_base, setup->resource_id_mask);
    if (auto* qc = qtConnection()) {
        const auto* qs = xcb_get_setup(qc);
        ownIdRanges_.emplace_back(qs->resource_id_base, qs->resource_id_mask);
    }

    // XInput 2.2 raw button events from every master pointer, wherever they go.
    if (const auto* ext = xcb_get_extension_data(c_, &xcb_input_id); ext && ext->present) {
        // The version exchange must come before other XInput 2 requests, which the server may
        // otherwise refuse.
        Reply v(xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));
        if (v && (v->major_version > 2 || (v->major_version == 2 && v->minor_version >= 2))) {
            xiOpcode_ = ext->major_opcode;
            xi2_ = true;
            selectMotion();
        }
    }
    if (!xi2_) base::log("XInput2 is missing; clicks outside the island are not seen");

    if (const auto* ext = xcb_get_extension_data(c_, &xcb_xfixes_id); ext && ext->present) {
        Reply v(xcb_xfixes_query_version_reply(c_, xcb_xfixes_query_version(c_, 5, 0), nullptr));
        if (v) {
            xfixes_ = true;
            xfixesEvent_ = ext->first_event;
            xdndSelection_ = atom("XdndSelection");
            // A drag source takes ownership of XdndSelection as the drag begins, so a new owner
            // tells of a drag even when it starts in another app.
            xcb_xfixes_select_selection_input(c_, root_, xdndSelection_,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
        }
    }
    if (const auto* ext = xcb_get_extension_data(c_, &xcb_shape_id); ext && ext->present) shape_ = true;

    // Other windows mapped or raised over ours: put ours back in front.
    // and the window manager's active window changing.
    activeAtom_ = atom("_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The server keeps a window's event mask per client, so this leaves alone what Qt and the
    // window manager selected on the root.
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbDesktop::readEvents);
}

// The notifier goes first, while its descriptor is still open, and the key table before the
// connection it was made from.
XcbDesktop::~XcbDesktop() {
    notifier_.reset();
    if (keySymbols_) xcb_key_symbols_free(keySymbols_);
    std::free(queued_);
    if (c_) xcb_disconnect(c_);
}

// A round trip on each call, with nothing cached here; 0 when the request fails.
unsigned XcbDesktop::atom(const char* name) const {
    Reply r(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

// One shot: readEvents() clears the callback as it reports the move. An empty function cancels the
// wait.
void XcbDesktop::watchMotion(std::function<void()> moved) {
    moved_ = std::move(moved);
    selectMotion();
}

void XcbDesktop::selectMotion() {
    // Motion is asked for only while the left button is down or someone waits for the next
    // move, so that ordinary mouse moves cost nothing otherwise.
    const bool on = leftDown_ || moved_;
    const bool keys = static_cast<bool>(keyHandler_);
    // selectedOnce_ lets the first call through even when both flags already match, because the
    // button events have not been asked for yet.
    if (!xi2_ || !c_ || (on == motionSelected_ && keys == keysSelected_ && selectedOnce_)) return;
    motionSelected_ = on;
    keysSelected_ = keys;
    selectedOnce_ = true;
    XiMask m{};
    m.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    m.head.mask_len = 1;
    // A selection replaces the earlier one for the same device, so each call has to name the full
    // set, buttons included.
    m.mask = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    if (on) m.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    if (keys) m.mask |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    xcb_input_xi_select_events(c_, root_, 1, &m.head);
    xcb_flush(c_);
}

// Drains the waiting events in one pass. Motions only set flags, which are reported after the
// loop, but a button event reports a pending drag first: motion, motion, release in one pass gives
// one leftDragged and then up.
void XcbDesktop::readEvents() {
    if (!c_) return;
    if (xcb_connection_has_error(c_)) {
        // A broken connection can keep its descriptor readable, and the notifier would then fire
        // again and again.
        notifier_->setEnabled(false);
        return;
    }
    bool dragged = false;
    bool moved = false;
    auto next = [this]() -> xcb_generic_event_t* {
        // This event was taken from xcb's queue ahead of those still in it, so it goes first to
        // keep the order.
        if (xcb_generic_event_t* e = std::exchange(queued_, nullptr)) return e;
        return xcb_poll_for_event(c_);
    };
    while (xcb_generic_event_t* e = next()) {
        const std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(e);
            if (xi2_ && ge->extension == xiOpcode_) {
                if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS ||
                    ge->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
                    const auto detail = reinterpret_cast<xcb_input_raw_button_press_event_t*>(e)->detail;
                    if (!isWheel(detail)) {
                        const bool press = ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
                        const auto b = buttonOf(detail);
                        if (b == Button::left) {
                            // Set before selectMotion(), which reads it to ask for motion at the
                            // press and, unless someone waits for a move, to stop it at the
                            // release.
                            leftDown_ = press;
                            selectMotion();
                        }
                        // Deliver after the server has delivered the click to its window.
                        if (dragged && handlers_.leftDragged) handlers_.leftDragged();
                        dragged = false;
                        if (press && handlers_.down) handlers_.down(b);
                        if (!press && handlers_.up) handlers_.up(b);
                    }
                } else if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS ||
                           ge->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
                    const auto code = reinterpret_cast<xcb_input_raw_key_press_event_t*>(e)->detail;
                    if (keyHandler_ && keySymbols_) {
                        // Column 0 is the symbol of the key without modifiers, so the handler gets
                        // the same value with Shift held.
                        const auto sym = xcb_key_symbols_get_keysym(keySymbols_, xcb_keycode_t(code), 0);
                        keyHandler_(sym, ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
                    }
                } else if (ge->event_type == XCB_INPUT_RAW_MOTION) {
                    // Many motions in one read become one report.
                    if (leftDown_) dragged = true;
                    moved = true;
                }
            }
        } else if (xfixes_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
            auto* n = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(e);
            // An owner of none means the selection was given up, and drags from our own windows do
            // not count either.
            if (n->selection == xdndSelection_ && n->owner != XCB_WINDOW_NONE && !isOwnWindow(n->owner)) {
                ++dragCount_;
                // The drag has moved the pointer by now; report it, since the source's pointer
                // grab can keep later motion from reaching us.
                if (leftDown_) dragged = true;
            }
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->atom == activeAtom_ && activeHandler_) {
                Reply r(xcb_get_property_reply(
                    c_, xcb_get_property(c_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
                const unsigned active = (r && xcb_get_property_value_length(r.p) >= 4)
                                            ? *static_cast<const std::uint32_t*>(xcb_get_property_value(r.p))
                                            : 0;
                // A rewrite with the same window is no change. One of our own windows is recorded
                // but not reported, so going from another app to ours and back reports that app
                // again.
                if (active != lastActive_) {
                    lastActive_ = active;
                    if (active && !isOwnWindow(active)) activeHandler_();
                }
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // The key table is a cached copy and would give the old symbols after a change of
            // layout.
            if (keySymbols_)
                xcb_refresh_keyboard_mapping(keySymbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(e));
        } else if (type == XCB_MAP_NOTIFY || type == XCB_CONFIGURE_NOTIFY) {
            // A burst of these events leads to one check, on a later pass of the event loop.
            // Raising our own windows causes such events as well; the chain ends once the check
            // finds no managed window above ours.
            if (!levels_.empty() && !restackQueued_) {
                restackQueued_ = true;
                QTimer::singleShot(0, this, [this] {
                    restackQueued_ = false;
                    restackIfCovered();
                });
            }
        }
        std::free(e);
    }
    if (dragged && handlers_.leftDragged) handlers_.leftDragged();
    if (moved && moved_) {
        // Moved out and cleared before the call, so that the callback can use watchMotion() to
        // wait for the next move without having its request wiped.
        auto once = std::move(moved_);
        moved_ = nullptr;
        selectMotion();
        once();
    }
}

void XcbDesktop::setRawKeyHandler(std::function<void(std::uint32_t, bool)> handler) {
    keyHandler_ = std::move(handler);
    // Built on first use and kept after the handler is cleared; an empty handler just takes the
    // key events out of the selection.
    if (keyHandler_ && c_ && !keySymbols_) keySymbols_ = xcb_key_symbols_alloc(c_);
    selectMotion();
}

// 0 stands for no active window as well as for no connection or no reply. lastActive_ is left
// alone, so asking here does not swallow a later change report.
std::uint32_t XcbDesktop::activeWindow() const {
    if (!c_) return 0;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr));
    readQueuedSoon();
    return (r && xcb_get_property_value_length(r.p) >= 4)
               ? *static_cast<const std::uint32_t*>(xcb_get_property_value(r.p))
               : 0;
}

void XcbDesktop::readQueuedSoon() const {
    // Waiting for a reply reads the events that came before it into xcb's queue, where the
    // socket notifier never sees them: read them on the next pass of the event loop.
    if (queued_) return;
    // Looks only at what xcb has already read, without touching the socket. Holding one event is
    // enough, since the readEvents() call it triggers also takes those behind it.
    queued_ = xcb_poll_for_queued_event(c_);
    if (queued_)
        QMetaObject::invokeMethod(const_cast<XcbDesktop*>(this), &XcbDesktop::readEvents,
                                  Qt::QueuedConnection);
}

geo::Point XcbDesktop::location() const {
    // Asked on this connection, which no other thread reads: a plain round trip, several times
    // cheaper than Qt's, whose replies pass through its event reader thread.
    if (c_) {
        Reply r(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
        readQueuedSoon();
        if (r) {
            // The server answers in device pixels while Qt's geometry is in points: at a ratio of
            // 2, pixel 300 becomes 150.
            const double dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
            return coords::toGlobal(QPointF(r->root_x / dpr, r->root_y / dpr), QtScreens::primaryGeometry());
        }
    }
    return coords::toGlobal(QPointF(QCursor::pos()), QtScreens::primaryGeometry());
}

// Buttons 4 and 5 have mask bits too, but they are wheel steps and are left out.
bool XcbDesktop::anyButtonDown() const {
    if (!c_) return false;
    Reply r(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
    readQueuedSoon();
    if (!r) return false;
    return (r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3)) != 0;
}

// Clearing the bits a client may choose leaves its base: with base 0x04600000 and mask 0x001fffff,
// window 0x04600007 gives 0x04600000 and is ours, while 0x04800007 gives 0x04800000 and is not.
bool XcbDesktop::isOwnWindow(WindowId window) const {
    const auto id = std::uint32_t(window);
    return std::any_of(ownIdRanges_.begin(), ownIdRanges_.end(),
                       [id](const auto& r) { return (id & ~r.second) == r.first; });
}

void XcbDesktop::setLevel(WindowId window, int level) {
    levels_[window] = level;
    restack();
}

// Each raise puts a window above its siblings, so going from the lowest level to the highest
// leaves the highest in front: with A at 2 and B at 1, B is raised first and A then lands above
// it.
void XcbDesktop::restack() {
    if (!c_) return;
    std::vector<std::pair<int, WindowId>> order;
    for (const auto& [w, l] : levels_)
        order.emplace_back(l, w);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [l, w] : order) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c_, std::uint32_t(w), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(c_);
}

// The root's children are listed bottom to top, so the search starts just above the lowest of our
// windows. Stacking order alone decides, not whether the windows overlap. Nothing happens when
// none of ours is a direct child of the root.
void XcbDesktop::restackIfCovered() {
    if (!c_ || levels_.empty()) return;
    Reply tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return;
    const auto* kids = xcb_query_tree_children(tree.p);
    const int n = xcb_query_tree_children_length(tree.p);
    int lowestOurs = -1;
    for (int i = 0; i < n; ++i)
        if (levels_.count(kids[i])) {
            lowestOurs = i;
            break;
        }
    if (lowestOurs < 0) return;
    // Only managed windows are pushed back; other always-on-top override-redirect windows (menus,
    // tooltips, docks of other apps) keep their place, so two such apps never fight.
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    std::vector<xcb_window_t> above;
    for (int i = lowestOurs + 1; i < n; ++i)
        if (!levels_.count(kids[i]) && !isOwnWindow(kids[i])) {
            above.push_back(kids[i]);
            // The requests all go out before the first reply is awaited, so many windows cost
            // about as much waiting as one.
            cookies.push_back(xcb_get_window_attributes(c_, kids[i]));
        }
    bool covered = false;
    // There is no early exit, because xcb would hold on to the replies that nobody collected.
    for (auto& cookie : cookies) {
        Reply a(xcb_get_window_attributes_reply(c_, cookie, nullptr));
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect) covered = true;
    }
    if (covered) restack();
}

// `input` is the area that takes the pointer. With `clip` the visible outline is cut to it as
// well; otherwise an earlier outline is removed. An empty list lets clicks through the whole
// window and, with `clip`, also hides it.
void XcbDesktop::setShape(WindowId window, const std::vector<PixelRect>& input, bool clip) {
    if (!c_ || !shape_) return;
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(input.size());
    // A negative size would wrap in the unsigned field, -1 to 65535, so it becomes 0, an empty
    // rectangle.
    for (const auto& r : input)
        rects.push_back({std::int16_t(r.x), std::int16_t(r.y), std::uint16_t(std::max(r.width, 0)),
                         std::uint16_t(std::max(r.height, 0))});
    const auto w = std::uint32_t(window);
    xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                         std::uint32_t(rects.size()), rects.data());
    if (clip)
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             std::uint32_t(rects.size()), rects.data());
    else
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, w, 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(c_);
}

// A compositing manager owns a selection named after its screen, _NET_WM_CM_S0 for screen 0. The
// atom is kept once known, but the owner is asked for each time, as it can come and go.
bool XcbDesktop::compositing() const {
    if (!c_) return false;
    if (!compositorAtom_) compositorAtom_ = atom(("_NET_WM_CM_S" + std::to_string(screenNumber_)).c_str());
    if (!compositorAtom_) return false;
    Reply r(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, compositorAtom_), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

std::int64_t XcbDesktop::ownPid() const {
    return ::getpid();
}

// nullopt means that the list could not be had, an empty vector that no window is viewable. The
// first pass sends the requests for all windows and the second collects the replies, so the
// waiting does not grow by several round trips per window.
std::optional<std::vector<WindowDescription>> XcbDesktop::onScreenWindows() const {
    if (!c_) return std::nullopt;
    Reply tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (!tree) return std::nullopt;
    const auto* kids = xcb_query_tree_children(tree.p);
    const int n = xcb_query_tree_children_length(tree.p);
    const auto pidAtom = atom("_NET_WM_PID");
    const auto stateAtom = atom("_NET_WM_STATE");
    const auto aboveAtom = atom("_NET_WM_STATE_ABOVE");
    const auto typeAtom = atom("_NET_WM_WINDOW_TYPE");
    const auto dockAtom = atom("_NET_WM_WINDOW_TYPE_DOCK");
    const bool res =
        xcb_get_extension_data(c_, &xcb_res_id) && xcb_get_extension_data(c_, &xcb_res_id)->present;

    // The requests of one window whose replies are still due. `ids` stays blank when `res` is
    // false and must not be waited for then.
    struct Pending {
        xcb_window_t w;
        xcb_get_window_attributes_cookie_t attrs;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t pid, state, type;
        xcb_res_query_client_ids_cookie_t ids;
    };
    std::vector<Pending> pending;
    pending.reserve(std::size_t(n));
    for (int i = n - 1; i >= 0; --i) { // the tree lists bottom to top; the answer goes front to back
        const xcb_window_t w = kids[i];
        Pending p{w,
                  xcb_get_window_attributes(c_, w),
                  xcb_get_geometry(c_, w),
                  xcb_get_property(c_, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                  xcb_get_property(c_, 0, w, stateAtom, XCB_ATOM_ATOM, 0, 32),
                  xcb_get_property(c_, 0, w, typeAtom, XCB_ATOM_ATOM, 0, 32),
                  {}};
        if (res) {
            // Asks the server for the pid it knows for a local client, while _NET_WM_PID is
            // whatever the client wrote.
            xcb_res_client_id_spec_t which{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            p.ids = xcb_res_query_client_ids(c_, 1, &which);
        }
        pending.push_back(p);
    }
    auto hasAtom = [](xcb_get_property_reply_t* r, xcb_atom_t a) {
        // The value is read as an array of 32-bit atoms, so other formats are turned away; a
        // missing property has format 0.
        if (!r || r->format != 32) return false;
        const auto* v = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        const int count = xcb_get_property_value_length(r) / 4;
        return std::find(v, v + count, a) != v + count;
    };

    std::vector<WindowDescription> out;
    for (auto& p : pending) {
        // The replies of a window are all taken before the test that may skip it, so that none is
        // left behind in xcb.
        Reply attrs(xcb_get_window_attributes_reply(c_, p.attrs, nullptr));
        Reply geom(xcb_get_geometry_reply(c_, p.geometry, nullptr));
        Reply pidProp(xcb_get_property_reply(c_, p.pid, nullptr));
        Reply state(xcb_get_property_reply(c_, p.state, nullptr));
        Reply type(xcb_get_property_reply(c_, p.type, nullptr));
        std::int64_t pid = 0;
        if (res) {
            Reply ids(xcb_res_query_client_ids_reply(c_, p.ids, nullptr));
            if (ids) {
                auto it = xcb_res_query_client_ids_ids_iterator(ids.p);
                if (it.rem && xcb_res_client_id_value_value_length(it.data) >= 1)
                    pid = *xcb_res_client_id_value_value(it.data);
            }
        }
        // Used only when the server gave no pid, as for a client on another host.
        if (!pid && pidProp && pidProp->format == 32 && xcb_get_property_value_length(pidProp.p) >= 4)
            pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pidProp.p));
        // A window destroyed since the tree was read has no attributes or geometry and drops out
        // here.
        if (!attrs || !geom || attrs->map_state != XCB_MAP_STATE_VIEWABLE) continue;

        WindowDescription d;
        d.ownerPid = pid;
        // 1 for windows that float over ordinary ones, being override-redirect, kept above or
        // docks; 0 for the rest.
        d.layer =
            (attrs->override_redirect || hasAtom(state.p, aboveAtom) || hasAtom(type.p, dockAtom)) ? 1 : 0;
        // Children of the root report root coordinates in device pixels; the list is in points.
        const QRect primary = QtScreens::primaryGeometry();
        const double dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        d.bounds = coords::toTopDown(
            QRectF(geom->x / dpr, geom->y / dpr, geom->width / dpr, geom->height / dpr), primary);
        if (pid > 0) {
            // The kernel's short process name, ended by a newline that trimmed() removes. If the
            // process has gone, ownerName is not set.
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (comm.open(QIODevice::ReadOnly)) d.ownerName = comm.read(64).trimmed().toStdString();
        }
        out.push_back(std::move(d));
    }
    return out;
}

} // namespace platform
