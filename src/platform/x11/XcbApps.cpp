/*
 * Finds out which applications own the windows on an X desktop, and activates, hides, places and
 * launches them. A window's class is resolved through the identity table and the desktop entries,
 * and known_ keeps the result per class, together with an icon once describe has looked for one.
 * Changes of the active window arrive as property events on the root window and reach handler_
 * through readEvents, while the listing methods query the server when called. Requests are sent in
 * batches before their replies are awaited where several are needed, and roundTrips_ counts such
 * waits. Window changes are mostly asked of the window manager by client message, so success means
 * that the request was sent.
 */
#include "platform/x11/XcbApps.h"

#include "base/Log.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/DesktopIconSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// Frees the malloc'ed reply at the end of the scope. A null pointer means that the request failed,
// for instance because the window has closed, so it must be tested before use.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

constexpr std::size_t textCap = 512;        // titles and classes
constexpr std::uint32_t iconWords = 262144; // 1 MiB of _NET_WM_ICON
constexpr int iconPixels = 64;

std::string capped(std::string s) {
    if (s.size() <= textCap) return s;
    // The string is longer than the cap here, so s[n] is a valid first byte to drop. If a two-byte
    // character starts at 511, byte 512 is a continuation byte, n steps back to 511 and the whole
    // character goes.
    std::size_t n = textCap;
    // Never cut inside a UTF-8 sequence.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

// The largest picture of a _NET_WM_ICON list (width, height, ARGB pixels, ...) not over 256 px.
std::optional<QImage> iconFrom(const std::uint32_t* data, std::size_t words) {
    std::optional<QImage> best;
    std::size_t i = 0;
    while (i + 2 <= words) {
        const std::uint32_t w = data[i], h = data[i + 1];
        // A size that is zero, too large or beyond the words left ends the walk, and the best
        // picture so far is kept. The loop condition guarantees two header words, so the
        // subtraction cannot wrap below zero.
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || std::size_t(w) * h > words - i - 2) break;
        if (w <= 256 && (!best || int(w) > best->width())) {
            QImage img(int(w), int(h), QImage::Format_ARGB32);
            // Rows are copied one by one because QImage chooses its own row stride; the pixels are
            // already 32-bit ARGB words.
            for (std::uint32_t y = 0; y < h; ++y)
                std::memcpy(img.scanLine(int(y)), data + i + 2 + std::size_t(y) * w, std::size_t(w) * 4);
            best = img;
        }
        // Steps over the two size words and the pixels: a 48 by 48 picture takes 2 + 2304 words.
        i += 2 + std::size_t(w) * h;
    }
    if (best && best->width() > iconPixels)
        *best = best->scaled(iconPixels, iconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return best;
}

} // namespace

// Builds the list of desktop entries, each with an id made from its path below the applications
// folder. Files that do not parse are left out.
std::vector<DesktopEntry> indexDesktopEntries(const std::string& locale) {
    std::vector<DesktopEntry> out;
    std::set<std::string> seen; // earlier folders win, as the XDG lookup order says
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString rel = QDir(dir).relativeFilePath(path);
            // Drops the eight characters of ".desktop". With the slashes replaced below,
            // "kde/viewer.desktop" gets the id "kde-viewer".
            rel.chop(8);
            rel.replace('/', '-');
            const std::string id = rel.toStdString();
            // The id is claimed before the file is read, so a file that is too big, unreadable or
            // unparsable still hides one with the same id in a later folder.
            if (!seen.insert(id).second) continue;
            QFile f(path);
            if (f.size() > qint64{256} * 1024 || !f.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = f.read(qint64{256} * 1024);
            if (auto e = parseDesktopEntry(std::string_view(text.constData(), std::size_t(text.size())), id,
                                           locale)) {
                e->path = path.toStdString();
                out.push_back(std::move(*e));
            }
        }
    }
    return out;
}

namespace {

// Returns the bytes of an 8-bit property. A failed request or a missing property, whose format is
// 0, gives an empty string.
std::string propertyText(xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r)),
                       std::size_t(xcb_get_property_value_length(r)));
}

// Returns the values of a 32-bit property, or none when the reply is null or has another format.
// xcb reports the length in bytes, hence the division by four.
std::vector<std::uint32_t> propertyWords(xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) return {};
    const auto* w = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    return {w, w + xcb_get_property_value_length(r) / 4};
}

std::string classOf(xcb_get_property_reply_t* r) {
    std::string v = propertyText(r);
    // "instance\0class\0": the class is the second string.
    const std::size_t first = v.find('\0');
    // A value without a separator is taken whole. "xterm\0XTerm\0" gives "XTerm".
    if (first == std::string::npos) return v;
    std::string cls = v.substr(first + 1);
    if (const std::size_t z = cls.find('\0'); z != std::string::npos) cls.resize(z);
    return cls;
}

// The primary screen's place in Qt's coordinates and its device pixels per point.
std::pair<QRect, double> primaryScreen() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle and a scale of 1 keep the conversions from dividing by
    // zero.
    if (!s) return {QRect(), 1.0};
    return {s->geometry(), s->devicePixelRatio() > 0 ? s->devicePixelRatio() : 1.0};
}

} // namespace

// Atoms that atoms() fetches on first use. Zero stands for one that could not be had, and the
// state and type tests must not take it for a match.
struct XcbApps::Atoms {
    std::uint32_t type = 0, typeNormal = 0, state = 0, hidden = 0, skipTaskbar = 0, maxVert = 0, maxHorz = 0,
                  fullscreen = 0, extents = 0, changeState = 0, moveResize = 0, desktop = 0,
                  currentDesktop = 0, stacking = 0;
};

XcbApps::XcbApps(IdentityTable table, std::function<bool(std::uint32_t)> ownWindow, std::string ownBundleID,
                 QObject* parent)
    : QObject(parent), table_(std::move(table)), ownWindow_(std::move(ownWindow)),
      ownBundleID_(std::move(ownBundleID)) {
    int screen = 0;
    // xcb also reports which screen the display name selects; the loop below walks to that
    // screen's root window.
    c_ = xcb_connect(nullptr, &screen);
    if (!c_ || xcb_connection_has_error(c_)) {
        base::log("the X server could not be reached; the front app is unknown");
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
        // c_ stays null from here on, and the public queries then come back empty or false.
        return;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    activeAtom_ = atom("_NET_ACTIVE_WINDOW");
    classAtom_ = XCB_ATOM_WM_CLASS;
    pidAtom_ = atom("_NET_WM_PID");
    nameAtom_ = atom("_NET_WM_NAME");
    utf8Atom_ = atom("UTF8_STRING");
    iconAtom_ = atom("_NET_WM_ICON");
    clientsAtom_ = atom("_NET_CLIENT_LIST");
    // Property changes on the root are the events this connection asks for; the window manager
    // announces a new active window that way.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbApps::readEvents);
}

XcbApps::~XcbApps() {
    // The notifier must go before the connection, whose descriptor it watches.
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

// Waits for one reply per name, which suits the few atoms the constructor needs. The 0 asks the
// server to create a missing atom, so a result of 0 means that the request failed.
std::uint32_t XcbApps::atom(const char* name) {
    Reply r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

void XcbApps::readEvents() {
    // A burst of changes is gathered into one flag, so the active window is asked for once after
    // the queue is empty.
    bool changed = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == root_ && p->atom == activeAtom_) changed = true;
        }
        std::free(e);
    }
    if (!changed || !handler_) return;
    const std::uint32_t active = activeWindow();
    // The same window is not reported twice, and frontmost() also sets lastActive_, so a window it
    // has returned is not announced again. When no window is active lastActive_ stays, so going
    // from window 7 to none and back to 7 calls nothing.
    if (active == lastActive_ || active == 0) return;
    lastActive_ = active;
    if (auto app = describe(active)) handler_(*app);
}

std::uint32_t XcbApps::activeWindow() {
    if (!c_) return 0;
    ++roundTrips_;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr));
    // A missing property has no value bytes, so the length is checked before the window id is
    // read.
    if (!r || xcb_get_property_value_length(r.p) < 4) return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
}

std::optional<RunningApp> XcbApps::frontmost() {
    const std::uint32_t w = activeWindow();
    if (!w) return std::nullopt;
    lastActive_ = w;
    return describe(w);
}

const std::vector<DesktopEntry>& XcbApps::entries() {
    // The folders are scanned on the first call and the index is reused after that.
    if (!entries_) entries_ = indexDesktopEntries(QLocale::system().name().toStdString());
    return *entries_;
}

// Fetches the class of a single window at the cost of a full round trip. It does not test c_, so
// callers must have a window id from a live connection.
std::string XcbApps::windowClass(std::uint32_t window) {
    ++roundTrips_;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, classAtom_, XCB_ATOM_STRING, 0, 256),
                                   nullptr));
    if (!r) return {};
    const char* v = static_cast<const char*>(xcb_get_property_value(r.p));
    const std::size_t len = std::size_t(xcb_get_property_value_length(r.p));
    // "instance\0class\0": the class is the second string.
    const std::size_t first = std::string_view(v, len).find('\0');
    if (first == std::string_view::npos) return capped(std::string(v, len));
    std::string_view cls(v + first + 1, len - first - 1);
    if (const std::size_t z = cls.find('\0'); z != std::string_view::npos) cls = cls.substr(0, z);
    return capped(std::string(cls));
}

std::optional<RunningApp> XcbApps::describe(std::uint32_t window) {
    if (!c_) return std::nullopt;
    // Class, process and title in one round trip.
    auto classCookie = xcb_get_property(c_, 0, window, classAtom_, XCB_ATOM_STRING, 0, 256);
    auto pidCookie = xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
    // Property lengths are counted in 32-bit words: 512 / 4 + 1 asks for 516 bytes, a little over
    // the cap, so capped can see that a title is too long and cut it between characters.
    auto nameCookie = xcb_get_property(c_, 0, window, nameAtom_, utf8Atom_, 0, textCap / 4 + 1);
    ++roundTrips_;
    Reply cls(xcb_get_property_reply(c_, classCookie, nullptr));
    Reply pid(xcb_get_property_reply(c_, pidCookie, nullptr));
    Reply name(xcb_get_property_reply(c_, nameCookie, nullptr));

    RunningApp app;
    if (name)
        app.title = capped(std::string(static_cast<const char*>(xcb_get_property_value(name.p)),
                                       std::size_t(xcb_get_property_value_length(name.p))));
    const bool ownPid =
        pid && xcb_get_property_value_length(pid.p) >= 4 &&
        *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.p)) == std::uint32_t(getpid());
    // Our own windows are known by the callback or by the process id and skip the table. They
    // carry just the title and our id, with no name or icon.
    if ((ownWindow_ && ownWindow_(window)) || ownPid) {
        app.bundleID = ownBundleID_;
        return app;
    }
    std::string wmClass;
    if (cls) {
        const char* v = static_cast<const char*>(xcb_get_property_value(cls.p));
        const std::size_t len = std::size_t(xcb_get_property_value_length(cls.p));
        const std::size_t first = std::string_view(v, len).find('\0');
        std::string_view c = first == std::string_view::npos
                                 ? std::string_view(v, len)
                                 : std::string_view(v + first + 1, len - first - 1);
        if (const std::size_t z = c.find('\0'); z != std::string_view::npos) c = c.substr(0, z);
        wmClass = capped(std::string(c));
    }
    // Windows of one class share one record, so the table lookup and the icon search are done once
    // per class. identityOf may have made the record already, with iconRead still false.
    auto it = known_.find(wmClass);
    if (it == known_.end())
        it = known_.emplace(wmClass, Known{table_.resolve(wmClass, entries()), {}, false}).first;
    Known& k = it->second;
    if (!k.iconRead) {
        // Set before the search, so a class without an icon is not searched again for each window.
        // The desktop entry's icon is preferred, and the window's own picture is the fallback.
        k.iconRead = true;
        if (!k.identity.desktopId.empty())
            k.icon = DesktopIconSource().appIcon(k.identity.desktopId, iconPixels);
        if (!k.icon) {
            ++roundTrips_;
            Reply icon(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window, iconAtom_, XCB_ATOM_CARDINAL, 0, iconWords), nullptr));
            // Bytes left over mean that the list was longer than iconWords and has been cut off,
            // so it is not used.
            if (icon && icon->bytes_after == 0 && icon->format == 32)
                k.icon = iconFrom(static_cast<const std::uint32_t*>(xcb_get_property_value(icon.p)),
                                  std::size_t(xcb_get_property_value_length(icon.p)) / 4);
        }
    }
    app.bundleID = k.identity.bundleID;
    app.name = k.identity.name;
    app.kind = k.identity.kind;
    app.icon = k.icon;
    return app;
}

// Lists the windows that the window manager looks after, up to 4096 of them. The result is empty
// without a connection or when the request fails.
std::vector<std::uint32_t> XcbApps::clients() {
    if (!c_) return {};
    ++roundTrips_;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, clientsAtom_, XCB_ATOM_WINDOW, 0, 4096),
                                   nullptr));
    if (!r) return {};
    const auto* w = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    return {w, w + xcb_get_property_value_length(r.p) / 4};
}

// Compares by window class alone and stops at the first match, with one round trip for each window
// looked at.
bool XcbApps::isRunning(const std::string& bundleID) {
    if (bundleID.empty()) return false;
    for (std::uint32_t w : clients())
        if (table_.resolve(windowClass(w), entries()).bundleID == bundleID) return true;
    return false;
}

std::vector<std::string> XcbApps::windowTitles(const std::string& bundleID) {
    std::vector<std::string> titles;
    if (bundleID.empty()) return titles;
    const std::uint32_t active = activeWindow();
    std::vector<std::uint32_t> list = clients();
    // Brings the active window's title to the front and keeps the others in order: with windows 3,
    // 5, 9 and 5 active, the order is 5, 3, 9. If no window is active nothing moves.
    std::stable_partition(list.begin(), list.end(), [active](std::uint32_t w) { return w == active; });
    for (std::uint32_t w : list) {
        auto app = describe(w);
        if (app && app->bundleID == bundleID) titles.push_back(app->title);
    }
    return titles;
}

bool XcbApps::activate(const std::string& bundleID) {
    if (bundleID.empty() || !c_) return false;
    // The app's top window: the stacking list runs from bottom to top.
    std::vector<std::uint32_t> order;
    if (const std::uint32_t stacking = atoms().stacking) {
        ++roundTrips_;
        Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, stacking, XCB_ATOM_WINDOW, 0, 4096),
                                       nullptr));
        order = propertyWords(r.p);
        std::reverse(order.begin(), order.end());
    }
    // A window manager that does not publish the stacking order leaves the list empty; the plain
    // client list then serves, and the first match need not be the topmost window.
    if (order.empty()) order = clients();
    for (std::uint32_t w : order) {
        if (table_.resolve(windowClass(w), entries()).bundleID != bundleID) continue;
        requestActivate(w);
        // True says that a window was found and the request sent, not that the window manager has
        // raised it.
        return true;
    }
    return false;
}

void XcbApps::requestActivate(std::uint32_t window) {
    if (!c_ || window == 0) return;
    // The EWMH request a pager sends: the window manager raises (and de-iconifies) it.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = activeAtom_;
    ev.data.data32[0] = 2; // source: a pager, acting for the user
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // The message goes to the root with the substructure masks, which is how the window manager
    // receives it although the event names another window.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c_);
}

std::optional<DesktopEntry> XcbApps::entry(const std::string& bundleID) {
    std::vector<std::string> ids{bundleID};
    // The row's desktop ids are tried in their order, and the bundle ID itself comes last. With
    // ids "a" and "b" for "x" the search runs a, b, x, and an earlier id wins wherever its entry
    // stands in the index.
    if (const IdentityRow* row = table_.byId(bundleID))
        ids.insert(ids.begin(), row->desktopIds.begin(), row->desktopIds.end());
    for (const std::string& id : ids)
        for (const DesktopEntry& e : entries())
            if (e.id == id) return e;
    return std::nullopt;
}

const XcbApps::Atoms& XcbApps::atoms() {
    if (atoms_) return *atoms_;
    // The struct is stored before the connection is tested, so callers get a valid reference, with
    // zeros, even without a server.
    atoms_ = std::make_unique<Atoms>();
    if (!c_) return *atoms_;
    Atoms& a = *atoms_;
    const std::pair<std::uint32_t*, const char*> names[] = {
        {&a.type, "_NET_WM_WINDOW_TYPE"},
        {&a.typeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a.state, "_NET_WM_STATE"},
        {&a.hidden, "_NET_WM_STATE_HIDDEN"},
        {&a.skipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&a.maxVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&a.maxHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&a.fullscreen, "_NET_WM_STATE_FULLSCREEN"},
        {&a.extents, "_NET_FRAME_EXTENTS"},
        {&a.changeState, "WM_CHANGE_STATE"},
        {&a.moveResize, "_NET_MOVERESIZE_WINDOW"},
        {&a.desktop, "_NET_WM_DESKTOP"},
        {&a.currentDesktop, "_NET_CURRENT_DESKTOP"},
        {&a.stacking, "_NET_CLIENT_LIST_STACKING"},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The cookies follow the order of names, which lets the second loop pair each reply with its
    // slot by index. Sending them together costs one wait for the whole table.
    for (const auto& [slot, name] : names)
        cookies.push_back(xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name));
    ++roundTrips_;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        Reply r(xcb_intern_atom_reply(c_, cookies[i], nullptr));
        *names[i].first = r ? r->atom : 0;
    }
    return a;
}

// Resolves a class through the cache that describe shares, but leaves the icon unread, so listing
// many windows does not fetch icons.
const Identity& XcbApps::identityOf(const std::string& wmClass) {
    auto it = known_.find(wmClass);
    if (it == known_.end())
        it = known_.emplace(wmClass, Known{table_.resolve(wmClass, entries()), {}, false}).first;
    return it->second.identity;
}

std::vector<ListedApp> XcbApps::runningApps() {
    std::vector<ListedApp> out;
    if (!c_) return out;
    // The atoms and the client list need replies of their own, so they are fetched before the
    // batch is sent.
    const Atoms& a = atoms();
    const std::vector<std::uint32_t> list = clients();
    struct Cookies {
        xcb_get_property_cookie_t cls, pid, type, state, name, wmName, extents;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
    };
    // Every request first, then every reply: one round trip however many windows there are.
    std::vector<Cookies> cookies;
    cookies.reserve(list.size());
    for (std::uint32_t w : list)
        cookies.push_back(
            {xcb_get_property(c_, 0, w, classAtom_, XCB_ATOM_STRING, 0, 256),
             xcb_get_property(c_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
             xcb_get_property(c_, 0, w, a.type, XCB_ATOM_ATOM, 0, 32),
             xcb_get_property(c_, 0, w, a.state, XCB_ATOM_ATOM, 0, 32),
             xcb_get_property(c_, 0, w, nameAtom_, utf8Atom_, 0, textCap / 4 + 1),
             xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, textCap / 4 + 1),
             xcb_get_property(c_, 0, w, a.extents, XCB_ATOM_CARDINAL, 0, 4), xcb_get_geometry(c_, w),
             xcb_translate_coordinates(c_, w, root_, 0, 0)});
    ++roundTrips_;
    const auto [primary, scale] = primaryScreen();
    // Maps an app's key to its index in out. An index stays right when the vector grows, where a
    // pointer or reference would not.
    std::map<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Cookies& k = cookies[i];
        // A window may close between the list and these replies. Its replies are then null, and
        // the helpers turn them into empty text and lists.
        Reply cls(xcb_get_property_reply(c_, k.cls, nullptr));
        Reply pid(xcb_get_property_reply(c_, k.pid, nullptr));
        Reply type(xcb_get_property_reply(c_, k.type, nullptr));
        Reply state(xcb_get_property_reply(c_, k.state, nullptr));
        Reply name(xcb_get_property_reply(c_, k.name, nullptr));
        Reply wmName(xcb_get_property_reply(c_, k.wmName, nullptr));
        Reply extents(xcb_get_property_reply(c_, k.extents, nullptr));
        Reply geometry(xcb_get_geometry_reply(c_, k.geometry, nullptr));
        Reply origin(xcb_translate_coordinates_reply(c_, k.origin, nullptr));

        AppWindow win;
        win.id = list[i];
        std::string title = propertyText(name.p);
        // Older programs set just WM_NAME, which is asked for with any type and used if the UTF-8
        // name is empty.
        if (title.empty()) title = propertyText(wmName.p);
        win.title = capped(std::move(title));
        const std::vector<std::uint32_t> types = propertyWords(type.p);
        const std::vector<std::uint32_t> states = propertyWords(state.p);
        // An atom of 0 never matches, so an atom that could not be fetched cannot mark a window as
        // hidden or skipped.
        auto has = [](const std::vector<std::uint32_t>& v, std::uint32_t x) {
            return x != 0 && std::find(v.begin(), v.end(), x) != v.end();
        };
        win.minimised = has(states, a.hidden);
        // A window that states no type counts as normal; otherwise its first, preferred type
        // decides. One that asks to stay off the taskbar does not count.
        win.normal = (types.empty() || types.front() == a.typeNormal) && !has(states, a.skipTaskbar);
        if (geometry && origin) {
            std::vector<std::uint32_t> e = propertyWords(extents.p);
            e.resize(4, 0); // left, right, top, bottom
            // Grows the client area by the borders to get the outer frame. With origin 110,140,
            // size 800x600 and borders of 10, 10, 30 and 10, the result is 100,110 and 820x640.
            const QRect px(origin->dst_x - int(e[0]), origin->dst_y - int(e[2]),
                           geometry->width + int(e[0] + e[1]), geometry->height + int(e[2] + e[3]));
            win.frame = coords::fromPixels(px, primary, scale);
        }

        const bool own =
            (ownWindow_ && ownWindow_(list[i])) ||
            (pid && xcb_get_property_value_length(pid.p) >= 4 &&
             *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.p)) == std::uint32_t(getpid()));
        const std::string wmClass = capped(classOf(cls.p));
        Identity id;
        if (own)
            id.bundleID = ownBundleID_;
        else
            id = identityOf(wmClass);
        // Apps the desktop does not know are told apart by their class.
        const std::string key = id.bundleID.empty() ? "\x01" + wmClass : id.bundleID;
        auto [it, fresh] = byKey.emplace(key, out.size());
        if (fresh) {
            ListedApp app;
            app.bundleID = id.bundleID;
            app.name = capped(id.name.empty() ? wmClass : id.name);
            app.kind = id.kind;
            out.push_back(std::move(app));
        }
        ListedApp& app = out[it->second];
        // One normal window is enough to make the app regular. This must read win before the next
        // line moves it away.
        app.regular = app.regular || win.normal;
        app.windows.push_back(std::move(win));
    }
    return out;
}

std::vector<AppWindow> XcbApps::windows(const std::string& bundleID) {
    // Apps the table does not know are listed with an empty id, so an empty argument would match
    // one of them by chance.
    if (bundleID.empty()) return {};
    for (ListedApp& a : runningApps())
        if (a.bundleID == bundleID) return std::move(a.windows);
    return {};
}

// Returns the entry for an app that can be started from here. Terminal programs and entries of a
// type other than Application are refused, while a missing type is accepted.
std::optional<DesktopEntry> XcbApps::launchable(const std::string& bundleID) {
    if (bundleID.empty()) return std::nullopt;
    auto e = entry(bundleID);
    if (!e || e->terminal || (!e->type.empty() && e->type != "Application")) return std::nullopt;
    if (!e->tryExec.empty()) {
        const QString tryExec = QString::fromStdString(e->tryExec);
        // An absolute TryExec is checked as a file; a bare name is looked up in PATH.
        const bool found = tryExec.startsWith('/') ? QFileInfo(tryExec).isExecutable()
                                                   : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found) return std::nullopt;
    }
    // Builds the command without addresses as a trial, so an entry whose Exec line gives no
    // command is turned down here.
    if (!execCommand(*e, {})) return std::nullopt;
    return e;
}

bool XcbApps::installed(const std::string& bundleID) {
    return launchable(bundleID).has_value();
}

bool XcbApps::launch(const std::string& bundleID, const std::vector<std::string>& urls) {
    const auto e = launchable(bundleID);
    if (!e) return false;
    // A program that takes one address at a time is started once for each.
    std::vector<std::vector<std::string>> batches;
    // Two addresses for a program that takes one become two batches and two starts. No addresses
    // at all still make one empty batch, so the program is started once.
    if (urls.size() > 1 && !takesManyUrls(e->exec))
        for (const std::string& u : urls)
            batches.push_back({u});
    else
        batches.push_back(urls);
    bool started = true;
    for (const auto& batch : batches) {
        const auto argv = execCommand(*e, batch);
        // Stops at a batch that gives no command; programs started for earlier batches keep
        // running.
        if (!argv) return false;
        QStringList args;
        for (std::size_t i = 1; i < argv->size(); ++i)
            args << QString::fromStdString((*argv)[i]);
        // The environment is the one the app started with; the folder is the user's home.
        started =
            QProcess::startDetached(QString::fromStdString(argv->front()), args, QDir::homePath()) && started;
    }
    return started;
}

void XcbApps::clientMessage(std::uint32_t window, std::uint32_t type,
                            std::initializer_list<std::uint32_t> data) {
    // The braces zero the event, so values the caller leaves out are sent as 0. Values past the
    // fifth are dropped, as a 32-bit message has room for five.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::size_t i = 0;
    for (std::uint32_t d : data)
        if (i < 5) ev.data.data32[i++] = d;
    // Nothing is flushed here, which lets hide and place send several messages together; callers
    // must flush.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
}

void XcbApps::hide(const ListedApp& app) {
    if (!c_) return;
    const Atoms& a = atoms();
    constexpr std::uint32_t iconicState = 3;
    // Works on the window states in the caller's list, not on fresh ones. Windows that are
    // minimised already or are not normal are left alone.
    for (const AppWindow& w : app.windows)
        if (w.normal && !w.minimised) clientMessage(w.id, a.changeState, {iconicState});
    xcb_flush(c_);
}

void XcbApps::unhide(const std::string& bundleID) {
    if (!c_) return;
    // Asks for a fresh list, since the states matter now. Mapping an iconified window is how a
    // client asks for it to be shown again.
    for (const AppWindow& w : windows(bundleID))
        if (w.minimised) xcb_map_window(c_, w.id);
    xcb_flush(c_);
}

// Moves a window so that its outer frame fills the given rectangle. It returns false if there is
// no connection or the window's geometry cannot be read, which is also the test that the window
// still exists.
bool XcbApps::place(std::uint32_t window, const geo::Rect& frame) {
    if (!c_) return false;
    const Atoms& a = atoms();
    auto geometryCookie = xcb_get_geometry(c_, window);
    auto extentsCookie = xcb_get_property(c_, 0, window, a.extents, XCB_ATOM_CARDINAL, 0, 4);
    auto desktopCookie = xcb_get_property(c_, 0, root_, a.currentDesktop, XCB_ATOM_CARDINAL, 0, 1);
    ++roundTrips_;
    Reply geometry(xcb_get_geometry_reply(c_, geometryCookie, nullptr));
    Reply extentsReply(xcb_get_property_reply(c_, extentsCookie, nullptr));
    Reply desktop(xcb_get_property_reply(c_, desktopCookie, nullptr));
    if (!geometry) return false;
    std::vector<std::uint32_t> e = propertyWords(extentsReply.p);
    e.resize(4, 0);
    constexpr std::uint32_t pager = 2;
    // The desk keeps no desktop number: its windows come to the one in view.
    if (const auto d = propertyWords(desktop.p); !d.empty())
        clientMessage(window, a.desktop, {d.front(), pager});
    constexpr std::uint32_t remove = 0;
    // Maximised and full-screen states are cleared before the move, because a window manager may
    // ignore a new geometry while they hold. One message can name two states, so full screen needs
    // its own.
    clientMessage(window, a.state, {remove, a.maxVert, a.maxHorz, pager});
    clientMessage(window, a.state, {remove, a.fullscreen, 0, pager});
    const auto [primary, scale] = primaryScreen();
    const QRect px = coords::toPixels(frame, primary, scale);
    // The message takes the client area's size, so the borders come off: a frame 820 wide with 10
    // on each side gives 800. The minimum of 1 covers a frame smaller than its borders.
    const int w = std::max(1, px.width() - int(e[0] + e[1]));
    const int h = std::max(1, px.height() - int(e[2] + e[3]));
    // The low byte is the gravity, bits 8 to 11 say that x, y, width and height are all given, and
    // bits 12 up hold the source, together 0x2F01. North-west gravity makes x and y the corner of
    // the outer frame, so the borders are not added to them.
    constexpr std::uint32_t northWest = 1, allFour = 0xF << 8, fromPager = pager << 12;
    clientMessage(window, a.moveResize,
                  {northWest | allFour | fromPager, std::uint32_t(px.x()), std::uint32_t(px.y()),
                   std::uint32_t(w), std::uint32_t(h)});
    xcb_flush(c_);
    return true;
}

} // namespace platform
