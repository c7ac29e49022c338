/*
 * Gathers the desktop's answers in numbered looks and keeps the latest in fields that the getters
 * read without asking anything. look() starts up to three parts: a D-Bus property, the sound
 * server's default source and a thread pool job. Each part reports back on the main thread through
 * part(), and the last one, or the deadline, leads to finish(), which runs the waiting callbacks.
 * The number keeps a late answer from being counted for a newer look. closeIfIdle() stops the
 * libpulse thread between looks unless the probe is watched.
 */
#include "platform/x11/DesktopPermissionProbe.h"

#include "base/Log.h"
#include "platform/x11/SphinxRecognizer.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace platform {

namespace {

const QString a11yService = QStringLiteral("org.a11y.Bus");
const QString a11yPath = QStringLiteral("/org/a11y/bus");
const QString a11yStatus = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The extensions that key strokes and raw input need, on a connection of the worker's own.
bool inputExtensions() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return false;
    }
    auto present = [c](const char* name) {
        xcb_query_extension_reply_t* r = xcb_query_extension_reply(
            c, xcb_query_extension(c, std::uint16_t(std::strlen(name)), name), nullptr);
        const bool ok = r && r->present;
        std::free(r);
        return ok;
    };
    bool ok = present("XTEST") && present("XInputExtension");
    if (ok) {
        // The extension's presence does not tell its version, so the client offers 2.2, and a
        // missing reply or a major version below 2 counts as a failure.
        xcb_input_xi_query_version_reply_t* v =
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr);
        ok = v && v->major_version >= 2;
        std::free(v);
    }
    xcb_disconnect(c);
    return ok;
}

std::vector<std::string> xdgFolders() {
    std::vector<std::string> out;
    for (auto where : {QStandardPaths::DownloadLocation, QStandardPaths::DesktopLocation}) {
        const QString path = QStandardPaths::writableLocation(where);
        if (!path.isEmpty()) out.push_back(path.toStdString());
    }
    return out;
}

} // namespace

// Everything here but open(), close() and ask() runs on libpulse's thread.
struct DesktopPermissionProbe::Pulse {
    DesktopPermissionProbe* owner;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::uint64_t asking = 0; // the look waiting for an answer; 0 when none
    bool gotSource = false;

    explicit Pulse(DesktopPermissionProbe* o) : owner(o) {}

    bool open() {
        if (loop) return true;
        loop = pa_threaded_mainloop_new();
        if (!loop) return false;
        pa_threaded_mainloop_set_name(loop, "tulo-perm");
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
            return false;
        }
        return true;
    }
    // The context is dropped under the lock, so no callback is using it. The lock is released
    // before the stop, because stopping waits for the loop's thread, which may need the lock to
    // end.
    void close() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        drop();
        asking = 0;
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
    }
    // Asks for the default source on behalf of look `generation` (main thread).
    void ask(std::uint64_t generation) {
        if (!open()) {
            post(generation, {});
            return;
        }
        pa_threaded_mainloop_lock(loop);
        asking = generation;
        // Holding the lock keeps callbacks out while this thread uses the context. A context that
        // is still connecting needs nothing here: onState() sends the query once it is ready, for
        // the generation stored last.
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY)
            query();
        else if (!context)
            connect();
        pa_threaded_mainloop_unlock(loop);
    }

    pa_mainloop_api* api() { return pa_threaded_mainloop_get_api(loop); }
    void connect() {
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tulo");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.dorvent.tulo");
        context = pa_context_new_with_proplist(api(), "Tulo", props);
        pa_proplist_free(props);
        if (!context) {
            answer({});
            return;
        }
        pa_context_set_state_callback(context, &Pulse::onState, this);
        // PA_CONTEXT_NOAUTOSPAWN keeps a look from starting a sound server that is not running.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lost();
    }
    void drop() {
        if (!context) return;
        // The callback goes first, since disconnecting moves the context to the terminated state
        // and would otherwise lead back into lost().
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    // Harmless when reached twice for one failure: drop() then finds no context and answer() no
    // waiting look. The next ask() connects anew.
    void lost() {
        drop();
        answer({});
    }
    static void onState(pa_context* c, void* self) {
        auto* p = static_cast<Pulse*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            if (p->asking) p->query();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            p->lost();
            break;
        default:
            break;
        }
    }
    void query() {
        if (pa_operation* o = pa_context_get_server_info(context, &Pulse::onServer, this))
            pa_operation_unref(o);
        else
            answer({});
    }
    static void onServer(pa_context* c, const pa_server_info* info, void* self) {
        auto* p = static_cast<Pulse*>(self);
        if (!info || !info->default_source_name || !*info->default_source_name) {
            Mic m;
            m.server = info != nullptr;
            p->answer(m);
            return;
        }
        p->gotSource = false;
        if (pa_operation* o =
                pa_context_get_source_info_by_name(c, info->default_source_name, &Pulse::onSource, p))
            pa_operation_unref(o);
        else
            p->answer({});
    }
    // libpulse normally calls this once for the source with eol 0 and once more with eol set. The
    // first call answers; gotSource then keeps the closing call from reporting the source as
    // missing.
    static void onSource(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* p = static_cast<Pulse*>(self);
        Mic m;
        m.server = true;
        if (eol == 0 && info) {
            p->gotSource = true;
            m.source = true;
            // A source that records a sink's output carries that sink's index here; a real input
            // has the invalid index.
            m.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
            m.muted = info->mute != 0;
            m.name = info->name ? info->name : "";
            p->answer(m);
        } else if (!p->gotSource) {
            p->answer(m); // the default names a source that is gone
        }
    }
    void answer(Mic mic) {
        // Cleared before posting, so one look gets at most one answer from here.
        const std::uint64_t generation = asking;
        asking = 0;
        if (generation) post(generation, std::move(mic));
    }
    void post(std::uint64_t generation, Mic mic) {
        QMetaObject::invokeMethod(
            owner,
            [o = owner, generation, mic = std::move(mic)] {
                // Checked on the main thread, as a newer look may have started while this call was
                // queued.
                if (generation != o->generation_) return;
                o->mic_ = mic;
                o->part(generation);
            },
            Qt::QueuedConnection);
    }
};

DesktopPermissionProbe::DesktopPermissionProbe(Deps deps, QDBusConnection bus, QObject* parent)
    : QObject(parent), d_(std::move(deps)), bus_(std::move(bus)), pulse_(std::make_unique<Pulse>(this)),
      alive_(std::make_shared<Alive>()) {
    alive_->probe = this;
    deadline_.setSingleShot(true);
    deadline_.setInterval(timeoutMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (looking_) finish();
    });
}

DesktopPermissionProbe::~DesktopPermissionProbe() {
    {
        // Waits for a worker that is just posting its result; later workers find null and leave.
        // Closing the sound side afterwards ends the other thread that could still post to this
        // object.
        const std::lock_guard<std::mutex> lock(alive_->mutex);
        alive_->probe = nullptr;
    }
    pulse_->close();
}

// The order matters: a monitor is no microphone even when it is unmuted. A muted source "mic1" is
// authorized if ownMuted holds "mic1" and denied if it does not.
PermissionProbe::Status DesktopPermissionProbe::micStatus(const Mic& mic,
                                                          const std::vector<std::string>& ownMuted) {
    if (!mic.server || !mic.source || mic.monitor) return Status::unavailable;
    if (!mic.muted) return Status::authorized;
    const bool ours = std::find(ownMuted.begin(), ownMuted.end(), mic.name) != ownMuted.end();
    return ours ? Status::authorized : Status::denied;
}

bool DesktopPermissionProbe::listable(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            // Other failures, such as a missing right to read, make the whole answer false; an
            // empty list of folders answers true.
            if (errno == ENOENT) continue;
            return false;
        }
        // One entry answers whether the folder can be listed; a large Downloads folder is not read
        // through once a second while the window shows.
        errno = 0;
        // readdir() returns null at the end as well as on failure; errno, set to zero before,
        // tells them apart, so an empty folder passes.
        const bool ok = ::readdir(dir) != nullptr || errno == 0;
        ::closedir(dir);
        if (!ok) return false;
    }
    return true;
}

PermissionProbe::Status DesktopPermissionProbe::accessibility() const {
    // A known lack of the extensions outweighs the bus switch. As long as they have not been
    // looked at, the answer stays undetermined even with the bus on.
    if (input_ && !*input_) return Status::denied;
    return input_ && atspi_ ? Status::authorized : Status::notDetermined;
}

PermissionProbe::Status DesktopPermissionProbe::microphone() const {
    return micStatus(mic_, ownMuted_);
}

std::int32_t DesktopPermissionProbe::automation(const std::string& bundleID) const {
    return std::find(running_.begin(), running_.end(), bundleID) != running_.end() ? granted : notFound;
}

bool DesktopPermissionProbe::soundServerOpen() const {
    return pulse_->loop != nullptr;
}

void DesktopPermissionProbe::look(std::function<void()> done) {
    // A caller that comes during a look joins it and is called when that look ends.
    if (done) waiting_.push_back(std::move(done));
    if (looking_) return;
    looking_ = true;
    const std::uint64_t generation = ++generation_;
    // Parts due: the bus, the sound server and the worker. None is counted before this method
    // returns, since they all come through the event loop.
    outstanding_ = 3;
    deadline_.start();

    if (d_.runningApps) running_ = d_.runningApps();
    if (d_.ownMuted) ownMuted_ = d_.ownMuted();

    // The accessibility bus's switch.
    QDBusMessage get =
        QDBusMessage::createMethodCall(a11yService, a11yPath, properties, QStringLiteral("Get"));
    get << a11yStatus << QStringLiteral("IsEnabled");
    // Looking never starts the bus's launcher; only "Allow" does.
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                if (generation != generation_) return;
                QDBusPendingReply<QDBusVariant> reply = *w;
                atspi_ = !reply.isError() && reply.value().variant().toBool();
                part(generation);
            });

    pulse_->ask(generation);

    // The folders, the model and the X server's extensions, off the main thread; one at a time,
    // so a folder that hangs never piles up workers.
    if (workerBusy_) {
        // The earlier worker's result does not count for this look, so only two parts stay due;
        // takeWorker() still stores its values.
        --outstanding_;
        return;
    }
    workerBusy_ = true;
    const bool needInput = !input_.has_value();
    QThreadPool::globalInstance()->start([alive = alive_, generation, needInput, folders = d_.folders,
                                          model = d_.speechModel] {
        const bool readable = listable(folders ? folders() : xdgFolders());
        const bool speech = model ? model() : SphinxRecognizer::Model::installed().present();
        const std::optional<bool> input = needInput ? std::optional<bool>(inputExtensions()) : std::nullopt;
        // Held across the check and the post, so the probe cannot be destroyed between them.
        const std::lock_guard<std::mutex> lock(alive->mutex);
        if (!alive->probe) return;
        DesktopPermissionProbe* self = alive->probe;
        QMetaObject::invokeMethod(
            self,
            [self, generation, readable, speech, input] {
                self->takeWorker(generation, readable, speech, input);
            },
            Qt::QueuedConnection);
    });
}

void DesktopPermissionProbe::takeWorker(std::uint64_t generation, bool readable, bool speech,
                                        std::optional<bool> input) {
    // The values are stored even if their look is over; only the counting depends on the
    // generation.
    workerBusy_ = false;
    if (input) input_ = input;
    folders_ = readable;
    speech_ = speech;
    if (generation == generation_) part(generation);
}

void DesktopPermissionProbe::part(std::uint64_t generation) {
    // After the deadline the generation can still be the current one, so looking_ is needed too to
    // ignore late parts.
    if (!looking_ || generation != generation_) return;
    if (--outstanding_ <= 0) finish();
}

void DesktopPermissionProbe::finish() {
    looking_ = false;
    deadline_.stop();
    ready_ = true;
    // Needs looking_ to be false already, or the sound loop would stay open.
    closeIfIdle();
    // Moved out first, because a callback may call look() again and add to waiting_ while this
    // loop runs.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting)
        done();
}

void DesktopPermissionProbe::watch(bool on) {
    watching_ = on;
    closeIfIdle();
}

void DesktopPermissionProbe::closeIfIdle() {
    if (!watching_ && !looking_) pulse_->close();
}

void DesktopPermissionProbe::requestAccessibility(std::function<void(bool)> done) {
    // Switching the bus on cannot make up for missing extensions, so the request fails at once.
    if (input_ && !*input_) {
        if (done) done(false);
        return;
    }
    QDBusMessage set =
        QDBusMessage::createMethodCall(a11yService, a11yPath, properties, QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant, hence the wrapping. Unlike the Get in look(), this
    // call may start the service.
    set << a11yStatus << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(set, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<> reply = *w;
        if (reply.isError())
            base::log("accessibility: the desktop's switch did not take: " +
                      reply.error().name().toStdString());
        else
            atspi_ = true;
        // Extensions not yet looked at count as present here.
        if (done) done(!reply.isError() && input_.value_or(true));
    });
}

void DesktopPermissionProbe::requestAutomation(std::vector<std::string>, std::function<void()> done) {
    // Nothing to ask here: the answers are already granted.
    look(std::move(done));
}

} // namespace platform
