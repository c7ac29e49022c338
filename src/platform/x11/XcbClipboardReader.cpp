/*
 * Fetches clipboard contents on a worker thread, so that a slow clipboard owner does not hold up
 * the caller. Jobs from read() are taken in order by run(), and each result goes back as a queued
 * call on the thread of the reader object. Session keeps one X connection, an unmapped window and
 * an atom cache from one read to the next. A read lists the offered types first, stops if one of
 * them marks the copy as off limits, then converts files and text, and an image when those bring
 * nothing. One deadline bounds each wait, another the whole read.
 */
#include "platform/x11/XcbClipboardReader.h"

#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Replies and events from xcb are malloc'ed and belong to the caller, so they go back through
// free(), not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

// One connection and one hidden window for the life of the worker.
class Session {
public:
    // Both arguments are kept by reference and must outlive the session; run() passes members of
    // the reader, whose destructor joins the worker first.
    Session(const ClipboardLimits& limits, const std::atomic<bool>& stopping)
        : limits_(limits), stopping_(stopping) {}
    ~Session() {
        if (c_ != nullptr) xcb_disconnect(c_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ClipboardSnapshot read(std::int64_t change, const std::vector<std::string>& skipTypes);

private:
    bool connect();
    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t a);
    // One conversion of the clipboard to `target`; nullopt when refused, timed out or over `cap`
    // with `allowCut` false. With `allowCut` the value is cut at `cap` and `cut` set.
    std::optional<std::string> convert(xcb_atom_t target, std::size_t cap, bool allowCut, bool* cut);
    std::optional<std::string> incremental(std::size_t cap, bool allowCut, bool* cut);
    // Waits for an event on our window that `want` accepts; null on time-out or a broken connection.
    XcbPtr<xcb_generic_event_t> wait(const std::function<bool(const xcb_generic_event_t*)>& want);
    bool expired() const { return Clock::now() >= total_; }

    const ClipboardLimits& limits_;
    const std::atomic<bool>& stopping_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
    // Filled by atom() and atomName() alike. The numbers hold for one server run, so connect()
    // empties the map when it replaces a broken connection.
    std::map<std::string, xcb_atom_t> atoms_;
    Clock::time_point total_{};
};

// Keeps a healthy connection and replaces a broken one together with its window, so a read after
// an X failure starts afresh. On false, read() returns without setting `ok`.
bool Session::connect() {
    if (c_ != nullptr && xcb_connection_has_error(c_) == 0) return true;
    if (c_ != nullptr) {
        xcb_disconnect(c_);
        c_ = nullptr;
        atoms_.clear();
    }
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() does not return null: a failed connection is an object that carries the error
    // and must still be disconnected.
    if (xcb_connection_has_error(c_) != 0) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) return false;
    window_ = xcb_generate_id(c_);
    const std::uint32_t mask = XCB_CW_EVENT_MASK;
    // Property changes on this window announce the pieces of an INCR transfer; without this mask
    // incremental() would wait until it timed out.
    const std::uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, it.data->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, mask, values);
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    incr_ = atom("INCR");
    property_ = atom("TULO_CLIPBOARD_READ");
    xcb_flush(c_);
    return xcb_connection_has_error(c_) == 0;
}

// The server creates a name it does not know yet. A failed request gives XCB_ATOM_NONE, which
// convert() refuses.
xcb_atom_t Session::atom(const std::string& name) {
    if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    atoms_[name] = a;
    return a;
}

// Searches the cache by value first, so a type met in an earlier read costs no round trip. If the
// server gives no name the result is empty and is not cached.
std::string Session::atomName(xcb_atom_t a) {
    for (const auto& [name, value] : atoms_)
        if (value == a) return name;
    XcbPtr<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
    if (!reply) return {};
    std::string name(xcb_get_atom_name_name(reply.get()),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    atoms_[name] = a;
    return name;
}

// Events that `want` turns down are freed and lost, so callers must wait for things in the order
// they arrive. X errors come this way too, with type 0, and are dropped, so a failed conversion
// request shows up as a time-out.
XcbPtr<xcb_generic_event_t> Session::wait(const std::function<bool(const xcb_generic_event_t*)>& want) {
    // Starts anew with each call: every piece of an INCR transfer gets conversionMs, while total_
    // limits the sum.
    const auto progress = Clock::now() + std::chrono::milliseconds(limits_.conversionMs);
    for (;;) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
            XcbPtr<xcb_generic_event_t> ev(raw);
            if (want(ev.get())) return ev;
        }
        if (xcb_connection_has_error(c_) != 0 || stopping_) return nullptr;
        const auto deadline = std::min(progress, total_);
        const auto now = Clock::now();
        if (now >= deadline) return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // Sleeps at most 100 ms at a time, so that stopping_ is noticed soon, and at least 1 ms,
        // because a remainder below a millisecond is cut to 0 and would make the loop spin.
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::clamp<long long>(left, 1, 100)));
    }
}

std::optional<std::string> Session::convert(xcb_atom_t target, std::size_t cap, bool allowCut, bool* cut) {
    if (target == XCB_ATOM_NONE || expired()) return std::nullopt;
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    auto ev = wait([&](const xcb_generic_event_t* e) {
        // Owners deliver this event with SendEvent, which sets the top bit of the type: 31 arrives
        // as 159, and the mask turns it back into 31.
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        // Comparing the target passes over a late answer to a different one that timed out.
        return n->requestor == window_ && n->selection == clipboard_ && n->target == target;
    });
    if (!ev) return std::nullopt;
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(ev.get());
    if (notify->property == XCB_ATOM_NONE) return std::nullopt;

    // Ask for one unit more than the cap, to tell "exactly the cap" from "more".
    const std::uint32_t units = static_cast<std::uint32_t>(std::min<std::size_t>(cap / 4 + 1, 0x3fffffff));
    // The length counts 4-byte units: a cap of 64 asks for 17 units, or 68 bytes, so 64 bytes come
    // back whole and a 65th shows that the value is too long.
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!reply) return std::nullopt;
    if (reply->type == incr_) {
        // Deleting the property tells the owner to send the first piece.
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        return incremental(cap, allowCut, cut);
    }
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    std::string value(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    if (value.size() > cap || reply->bytes_after > 0) {
        if (!allowCut) return std::nullopt;
        value.resize(std::min(value.size(), cap));
        if (cut != nullptr) *cut = true;
    }
    return value;
}

// Each round is a handshake: the owner writes a piece, we read and delete it, and the deletion is
// its cue for the next. The notice for the INCR property itself is not taken for a piece, since
// convert() dropped it while waiting for the selection event.
std::optional<std::string> Session::incremental(std::size_t cap, bool allowCut, bool* cut) {
    std::string value;
    for (;;) {
        auto ev = wait([&](const xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return n->window == window_ && n->atom == property_ && n->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!ev) return std::nullopt;
        // A piece is whole in the property; read it all, then delete to ask for the next.
        std::string piece;
        std::uint32_t offset = 0;
        for (;;) {
            XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 20),
                nullptr));
            if (!reply) return std::nullopt;
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            piece.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
            if (reply->bytes_after == 0 || length == 0) break;
            // Offsets count 4-byte units too: a full read of 4194304 bytes moves the offset by
            // 1048576.
            offset += static_cast<std::uint32_t>(length / 4);
        }
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        if (piece.empty()) return value; // the empty piece ends the transfer
        value += piece;
        if (value.size() > cap) {
            if (!allowCut) return std::nullopt;
            // The owner is left waiting for the rest; it gives up on its own.
            value.resize(cap);
            if (cut != nullptr) *cut = true;
            return value;
        }
    }
}

// Types are listed and judged before any content is requested, so for a marked copy nothing beyond
// the type list and the hint is fetched. Without a connection, an owner or a type list, only
// `change` is filled in.
ClipboardSnapshot Session::read(std::int64_t change, const std::vector<std::string>& skipTypes) {
    ClipboardSnapshot out;
    out.change = change;
    if (!connect()) return out;
    total_ = Clock::now() + std::chrono::milliseconds(limits_.totalMs);

    XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) return out;

    const auto list = convert(targets_, limits_.targets, false, nullptr);
    if (!list) return out;
    // From here on the read counts as answered: a type that fails later leaves its field unfilled
    // but `ok` set.
    out.ok = true;
    std::vector<xcb_atom_t> offered;
    for (std::size_t i = 0; i + 4 <= list->size(); i += 4) {
        xcb_atom_t a = 0;
        std::memcpy(&a, list->data() + i, 4);
        if (a == XCB_ATOM_NONE) continue;
        offered.push_back(a);
        out.types.push_back(atomName(a));
    }
    const auto has = [&](const std::string& type) {
        return std::find(out.types.begin(), out.types.end(), type) != out.types.end();
    };

    for (const auto& type : skipTypes)
        if (has(type)) {
            out.marked = true;
            return out;
        }
    if (has(passwordManagerHint)) {
        bool cut = false;
        const auto hint = convert(atom(passwordManagerHint), 64, true, &cut);
        // An unreadable hint counts as secret: the copy is left alone.
        if (!hint || cut || *hint == "secret") {
            out.marked = true;
            return out;
        }
    }

    if (has("text/uri-list")) {
        // Over the cap the list is refused, not cut: a cut could end inside a URL and name a
        // different file.
        if (auto bytes = convert(atom("text/uri-list"), limits_.files, false, nullptr))
            out.files = XcbClipboardReader::filesFrom(*bytes, false);
    } else if (has("x-special/gnome-copied-files")) {
        if (auto bytes = convert(atom("x-special/gnome-copied-files"), limits_.files, false, nullptr))
            out.files = XcbClipboardReader::filesFrom(*bytes, true);
    }

    // The first offered type that converts wins; if UTF8_STRING is refused, the other is still
    // tried while time is left.
    for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        if (!has(type)) continue;
        bool cut = false;
        if (auto text = convert(atom(type), limits_.text, true, &cut)) {
            out.text = std::move(*text);
            out.textCut = cut;
            break;
        }
    }

    // Empty text and text of white space alone count as none, so an image offered beside them is
    // still read.
    const bool blankText = !out.text || std::all_of(out.text->begin(), out.text->end(), [](char ch) {
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
    });
    if (out.files.empty() && blankText) {
        for (const char* type : {"image/png", "image/tiff"}) {
            if (!has(type)) continue;
            if (auto bytes = convert(atom(type), limits_.image, false, nullptr); bytes && !bytes->empty()) {
                out.image = std::move(*bytes);
                out.imageType = type;
            }
            // Only the first offered image type is tried: when a PNG is over the cap, the TIFF is
            // not asked for.
            break;
        }
    }
    return out;
}

} // namespace

// The thread starts inside the initializer list and uses the other members at once, so worker_
// must stay the last member declared.
XcbClipboardReader::XcbClipboardReader(ClipboardLimits limits, QObject* parent)
    : QObject(parent), limits_(limits), worker_([this] { run(); }) {}

// Jobs still queued are dropped without a call to their `done`.
XcbClipboardReader::~XcbClipboardReader() {
    {
        // Set under the lock, so that the worker cannot test its condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    abort_ = true; // a read in progress gives up at its next wait
    wake_.notify_all();
    worker_.join();
}

void XcbClipboardReader::read(std::int64_t change, std::vector<std::string> skipTypes,
                              std::function<void(ClipboardSnapshot)> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{change, std::move(skipTypes), std::move(done)});
    }
    wake_.notify_one();
}

void XcbClipboardReader::run() {
    Session session(limits_, abort_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            // Taken out under the lock but run outside it, so read() does not wait for a
            // conversion.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        ClipboardSnapshot snapshot = session.read(job.change, job.skipTypes);
        // Back on the thread that owns this object; dropped if it is gone by then.
        QPointer<XcbClipboardReader> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, done = std::move(job.done), snapshot = std::move(snapshot)]() mutable {
                if (self && done) done(std::move(snapshot));
            },
            Qt::QueuedConnection);
    }
}

std::vector<std::string> XcbClipboardReader::filesFrom(std::string_view list, bool gnome) {
    std::vector<std::string> out;
    bool first = true;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.remove_suffix(1);
        const bool skip = gnome && first;
        first = false;
        if (skip || line.empty() || line.front() == '#') continue;
        const QUrl url =
            QUrl::fromEncoded(QByteArray(line.data(), static_cast<qsizetype>(line.size())), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) continue;
        // A file on another host is not one of ours to open.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !path.startsWith('/')) continue;
        out.push_back(path.toStdString());
    }
    return out;
}

} // namespace platform
