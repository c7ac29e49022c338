#include "platform/x11/XcbApps.h"

#include "base/Log.h"
#include "platform/x11/DesktopIconSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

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
        if (w == 0 || h == 0 || w > 1024 || h > 1024 || std::size_t(w) * h > words - i - 2) break;
        if (w <= 256 && (!best || int(w) > best->width())) {
            QImage img(int(w), int(h), QImage::Format_ARGB32);
            for (std::uint32_t y = 0; y < h; ++y)
                std::memcpy(img.scanLine(int(y)), data + i + 2 + std::size_t(y) * w, std::size_t(w) * 4);
            best = img;
        }
        i += 2 + std::size_t(w) * h;
    }
    if (best && best->width() > iconPixels)
        *best = best->scaled(iconPixels, iconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return best;
}

} // namespace

std::vector<DesktopEntry> indexDesktopEntries(const std::string& locale) {
    std::vector<DesktopEntry> out;
    std::set<std::string> seen; // earlier folders win, as the XDG lookup order says
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(dir, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString rel = QDir(dir).relativeFilePath(path);
            rel.chop(8);
            rel.replace('/', '-');
            const std::string id = rel.toStdString();
            if (!seen.insert(id).second) continue;
            QFile f(path);
            if (f.size() > qint64{256} * 1024 || !f.open(QIODevice::ReadOnly)) continue;
            const QByteArray text = f.read(qint64{256} * 1024);
            if (auto e = parseDesktopEntry(std::string_view(text.constData(), std::size_t(text.size())), id,
                                           locale))
                out.push_back(std::move(*e));
        }
    }
    return out;
}

XcbApps::XcbApps(IdentityTable table, std::function<bool(std::uint32_t)> ownWindow, std::string ownBundleID,
                 QObject* parent)
    : QObject(parent), table_(std::move(table)), ownWindow_(std::move(ownWindow)),
      ownBundleID_(std::move(ownBundleID)) {
    int screen = 0;
    c_ = xcb_connect(nullptr, &screen);
    if (!c_ || xcb_connection_has_error(c_)) {
        base::log("the X server could not be reached; the front app is unknown");
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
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
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &XcbApps::readEvents);
}

XcbApps::~XcbApps() {
    notifier_.reset();
    if (c_) xcb_disconnect(c_);
}

std::uint32_t XcbApps::atom(const char* name) {
    Reply r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : 0;
}

void XcbApps::readEvents() {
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
    if (active == lastActive_ || active == 0) return;
    lastActive_ = active;
    if (auto app = describe(active)) handler_(*app);
}

std::uint32_t XcbApps::activeWindow() {
    if (!c_) return 0;
    ++roundTrips_;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr));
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
    if (!entries_) entries_ = indexDesktopEntries(QLocale::system().name().toStdString());
    return *entries_;
}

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
    auto it = known_.find(wmClass);
    if (it == known_.end())
        it = known_.emplace(wmClass, Known{table_.resolve(wmClass, entries()), {}, false}).first;
    Known& k = it->second;
    if (!k.iconRead) {
        k.iconRead = true;
        if (!k.identity.desktopId.empty())
            k.icon = DesktopIconSource().appIcon(k.identity.desktopId, iconPixels);
        if (!k.icon) {
            ++roundTrips_;
            Reply icon(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window, iconAtom_, XCB_ATOM_CARDINAL, 0, iconWords), nullptr));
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

std::vector<std::uint32_t> XcbApps::clients() {
    if (!c_) return {};
    ++roundTrips_;
    Reply r(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, clientsAtom_, XCB_ATOM_WINDOW, 0, 4096),
                                   nullptr));
    if (!r) return {};
    const auto* w = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    return {w, w + xcb_get_property_value_length(r.p) / 4};
}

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
    std::stable_partition(list.begin(), list.end(), [active](std::uint32_t w) { return w == active; });
    for (std::uint32_t w : list) {
        auto app = describe(w);
        if (app && app->bundleID == bundleID) titles.push_back(app->title);
    }
    return titles;
}

bool XcbApps::activate(const std::string& bundleID) {
    if (bundleID.empty() || !c_) return false;
    for (std::uint32_t w : clients()) {
        if (table_.resolve(windowClass(w), entries()).bundleID != bundleID) continue;
        // The EWMH request a pager sends: the window manager raises (and de-iconifies) it.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = activeAtom_;
        ev.data.data32[0] = 2; // source: a pager, acting for the user
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
        return true;
    }
    return false;
}

std::optional<DesktopEntry> XcbApps::entry(const std::string& bundleID) {
    std::vector<std::string> ids{bundleID};
    if (const IdentityRow* row = table_.byId(bundleID))
        ids.insert(ids.begin(), row->desktopIds.begin(), row->desktopIds.end());
    for (const std::string& id : ids)
        for (const DesktopEntry& e : entries())
            if (e.id == id) return e;
    return std::nullopt;
}

} // namespace platform
