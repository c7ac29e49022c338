/*
 * Watches the root window of an X display and turns changes of the active window into handler
 * calls with an app name and a process id. The constructor selects property events and ties the
 * connection's socket to Qt's event loop; a wake-up runs readEvents, which leads to report. hide
 * goes the other way and asks the window manager to iconify windows. Both directions share one
 * connection, which stays null when no display can be reached.
 */
#include "companion/XcbActivations.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb.h>

namespace companion {

namespace {

// xcb returns replies made with malloc, null on failure, so they are released with free. Copying
// is barred because two owners would free the same reply.
template <typename T> struct Reply {
    T* p;
    explicit Reply(T* p) : p(p) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

constexpr std::uint32_t iconicState = 3;
constexpr std::size_t classLimit = 256; // bytes of WM_CLASS read

} // namespace

XcbActivations::XcbActivations(Namer namer, QObject* parent) : QObject(parent), namer_(std::move(namer)) {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
        // Even a failed connection is an object xcb wants released. With c_ null there is no
        // notifier, and hide returns at once.
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    activeAtom_ = atom("_NET_ACTIVE_WINDOW");
    pidAtom_ = atom("_NET_WM_PID");
    clientsAtom_ = atom("_NET_CLIENT_LIST");
    changeStateAtom_ = atom("WM_CHANGE_STATE");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XcbActivations::~XcbActivations() {
    // The notifier goes before the disconnect closes the descriptor it watches.
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

std::uint32_t XcbActivations::atom(const char* name) {
    Reply r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

// Drains the queue, so several changes in one wake-up give one report. The 0x7f drops the bit that
// marks events sent by another client.
void XcbActivations::readEvents() {
    bool changed = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == activeAtom_)
            changed = true;
        std::free(e);
    }
    if (changed) report();
}

std::optional<std::uint32_t> XcbActivations::cardinal(std::uint32_t window, std::uint32_t property) {
    Reply r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.p) < 4) return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
}

std::string XcbActivations::windowClass(std::uint32_t window) {
    // The length is asked for in 4-byte units, so 256 bytes are 64.
    Reply r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, classLimit / 4), nullptr));
    if (!r || r->format != 8) return {};
    const char* v = static_cast<const char*>(xcb_get_property_value(r.p));
    const std::string both(v, std::size_t(xcb_get_property_value_length(r.p)));
    // Instance NUL class NUL: the class is the app's name.
    const auto nul = both.find('\0');
    if (nul == std::string::npos) return {};
    // For "xterm", NUL, "XTerm", NUL the first NUL is at 5; the rest, cut at its own NUL, is
    // "XTerm".
    std::string cls = both.substr(nul + 1);
    if (const auto end = cls.find('\0'); end != std::string::npos) cls.resize(end);
    return cls;
}

void XcbActivations::report() {
    const auto active = cardinal(root_, activeAtom_);
    if (!active || *active == 0 || *active == lastActive_) return;
    // Stored before the own-process check, so going from an app to a window of this process and
    // back reports the app again.
    lastActive_ = *active;
    const std::int64_t pid = cardinal(*active, pidAtom_).value_or(0);
    if (pid == ::getpid()) return;
    if (!handler_) return;
    const std::string cls = windowClass(*active);
    handler_(namer_ && !cls.empty() ? namer_(cls) : cls, pid);
}

void XcbActivations::hide(std::int64_t pid) {
    if (!c_ || pid <= 0 || pid == ::getpid()) return;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, clientsAtom_, XCB_ATOM_WINDOW, 0, 4096),
                                   nullptr));
    if (!r || r->format != 32) return;
    const auto* windows = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    const int n = xcb_get_property_value_length(r.p) / 4;
    for (int i = 0; i < n; ++i) {
        // A window without a pid gives none, which never equals a pid, so it is passed over.
        if (cardinal(windows[i], pidAtom_) != std::optional<std::uint32_t>(std::uint32_t(pid))) continue;
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = windows[i];
        m.type = changeStateAtom_;
        m.data.data32[0] = iconicState;
        // Sent to the root with both substructure masks, the way ICCCM has a client ask the window
        // manager for this.
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
    }
    xcb_flush(c_);
}

} // namespace companion
