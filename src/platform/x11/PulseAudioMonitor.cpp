/*
 * Connects to the sound server on a libpulse thread and hands the recorded samples to the caller.
 * start() builds a Stream, registers it as pending and starts its loop; from there the callbacks
 * drive it: a ready context opens the record stream, and a ready record stream reports success.
 * Samples go to buffer straight on the loop's thread, while the callbacks' news of starting and
 * ending is posted to the main thread. The pending map holds the Stream until that first report,
 * after which the Handle given to the caller owns it, so dropping the Handle ends the recording.
 */
#include "platform/x11/PulseAudioMonitor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <pulse/pulseaudio.h>
#include <sys/stat.h>

namespace platform {
namespace {

// Queues the work for the next turn of the main event loop, even when called from the main thread.
// With no application object the work is dropped and the owner hears nothing.
void onMain(std::function<void()> work) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// One stream and the loop that serves it. Callbacks run on the loop's thread; what they tell
// the owner goes to the main thread.
struct Stream {
    // Runs on the loop's thread for each chunk, so it must be quick and must not destroy the
    // Stream.
    AudioMonitor::Buffer buffer;
    AudioMonitor::Started started;
    AudioMonitor::Ended ended;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool reported = false; // started() called, from the loop's thread

    // Stopping the loop joins its thread, so this must not run on that thread; once it has ended,
    // the rest needs no lock. The stream goes before its context, and the loop last because the
    // context uses its API. The null checks let a half-built Stream from an early return in
    // start() through.
    ~Stream() {
        if (loop) pa_threaded_mainloop_stop(loop);
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop) pa_threaded_mainloop_free(loop);
    }

    std::string error() const {
        return context ? pa_strerror(pa_context_errno(context)) : "no PulseAudio main loop";
    }
    void fail();
    void ready();
};

class Handle final : public AudioMonitor::Capture {
public:
    explicit Handle(std::shared_ptr<Stream> s) : stream_(std::move(s)) {}

private:
    std::shared_ptr<Stream> stream_;
};

// The stream keeps itself alive until it has reported; after that the handle owns it.
std::shared_ptr<Stream> pending(Stream* s, bool release);

// Before the first report a failure is a failed start, with the reason; after it, the recording
// has ended. The reason is copied out first because the context may be gone when the posted work
// runs.
void Stream::fail() {
    const bool first = !reported;
    reported = true;
    const std::string why = error();
    if (first) {
        auto cb = started;
        auto owned = pending(this, true);
        onMain([cb, owned, why]() mutable {
            owned.reset(); // torn down on the main thread, never on its own loop's thread
            cb(nullptr, why);
        });
    } else {
        auto cb = ended;
        onMain([cb] { cb(); });
    }
}

void Stream::ready() {
    if (reported) return;
    reported = true;
    auto cb = started;
    auto owned = pending(this, true);
    // The Handle is made inside the posted work because std::function needs a copyable closure,
    // which a captured unique_ptr would prevent.
    onMain([cb, owned]() mutable { cb(std::make_unique<Handle>(std::move(owned)), {}); });
}

std::mutex pendingLock;
std::map<Stream*, std::shared_ptr<Stream>>& pendingStreams() {
    static std::map<Stream*, std::shared_ptr<Stream>> streams;
    return streams;
}

// Finds the owning pointer for the raw one libpulse carries as user data, or null if it was
// already released. The lock is needed because start() inserts on the caller's thread while
// callbacks look up on a loop's thread.
std::shared_ptr<Stream> pending(Stream* s, bool release) {
    std::lock_guard guard(pendingLock);
    auto& all = pendingStreams();
    const auto it = all.find(s);
    if (it == all.end()) return nullptr;
    auto owned = it->second;
    if (release) all.erase(it);
    return owned;
}

void streamState(pa_stream* p, void* user) {
    auto* s = static_cast<Stream*>(user);
    switch (pa_stream_get_state(p)) {
    case PA_STREAM_READY:
        s->ready();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        s->fail();
        break;
    default:
        break;
    }
}

void streamRead(pa_stream* p, std::size_t, void* user) {
    auto* s = static_cast<Stream*>(user);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // On an error the readable size is the largest size_t, which passes this test; the failing
    // peek then ends the loop. Zero bytes means there is nothing to drop, but a hole has a length
    // and must be dropped to move on.
    while (pa_stream_readable_size(p) > 0) {
        if (pa_stream_peek(p, &data, &bytes) < 0 || bytes == 0) return;
        if (data) s->buffer(data, bytes); // a hole (no data) is skipped
        pa_stream_drop(p);
    }
}

void contextState(pa_context* c, void* user) {
    auto* s = static_cast<Stream*>(user);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 1};
        s->stream = pa_stream_new(c, "Tulo level meter", &format, nullptr);
        if (!s->stream) {
            s->fail();
            return;
        }
        pa_stream_set_state_callback(s->stream, streamState, s);
        pa_stream_set_read_callback(s->stream, streamRead, s);
        pa_buffer_attr attr{};
        // All bits set leaves the choice to the server. Only fragsize shapes a recording's
        // delivery: 4096 bytes are 1024 float samples, about 21 ms at 48 kHz.
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(-1);
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = 4096;
        if (pa_stream_connect_record(s->stream, "@DEFAULT_MONITOR@", &attr, PA_STREAM_ADJUST_LATENCY) < 0)
            s->fail();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        s->fail();
        break;
    default:
        break;
    }
}

} // namespace

// Looks for a server without connecting. A non-empty PULSE_SERVER is taken at its word; otherwise
// the socket must exist, for example /run/user/1000/pulse/native when XDG_RUNTIME_DIR is
// /run/user/1000. Empty variables count as unset.
bool PulseAudioMonitor::available() const {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    std::string dir;
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime)
        dir = runtime;
    else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        dir = std::string(xdg) + "/pulse";
    else
        return false;
    struct stat st {};
    return ::stat((dir + "/native").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

void PulseAudioMonitor::start(Buffer buffer, Started started, Ended ended) {
    auto s = std::make_shared<Stream>();
    s->buffer = std::move(buffer);
    s->started = std::move(started);
    s->ended = std::move(ended);
    s->loop = pa_threaded_mainloop_new();
    if (!s->loop) {
        s->started(nullptr, s->error());
        return;
    }
    pa_threaded_mainloop_set_name(s->loop, "tulo.meter");
    s->context = pa_context_new(pa_threaded_mainloop_get_api(s->loop), "Tulo");
    if (!s->context) {
        s->started(nullptr, s->error());
        return;
    }
    // The callbacks get a bare pointer, so the registration below must be in place before the loop
    // can run them.
    pa_context_set_state_callback(s->context, contextState, s.get());
    {
        std::lock_guard guard(pendingLock);
        pendingStreams()[s.get()] = s;
    }
    // Held across connecting and starting, so the new thread cannot dispatch callbacks until both
    // calls have returned.
    pa_threaded_mainloop_lock(s->loop);
    const bool connecting = pa_context_connect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    const bool running = connecting && pa_threaded_mainloop_start(s->loop) >= 0;
    pa_threaded_mainloop_unlock(s->loop);
    if (!running) {
        // Takes the Stream off the map, or it would stay alive there for good. This failure is
        // told directly on the caller's thread, before start() returns.
        pending(s.get(), true);
        s->started(nullptr, s->error());
    }
}

} // namespace platform
