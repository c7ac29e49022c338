/*
 * Records the default microphone through a start() that blocks until the stream runs or has
 * failed. It holds the loop's lock and sleeps in pa_threaded_mainloop_wait, which gives up the
 * lock so the loop's thread can run callbacks; these note their answer and signal. Once recording,
 * read() gathers samples on the loop's thread and passes whole buffers to the caller's function.
 * stop() undoes it all and is also the way out of most failures in start().
 */
#include "platform/x11/PulseCapture.h"

#include <cstring>
#include <pulse/pulseaudio.h>
#include <string>

namespace platform {

namespace {

// Answers to one server query. It lives on start()'s stack, which holds because await() returns
// only when the answer is in or the operation is no longer running.
struct Lookup {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    std::string defaultSource;
    bool found = false;
    bool monitor = false;
};

void signalLoop(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void streamState(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void serverInfo(pa_context*, const pa_server_info* info, void* data) {
    auto* l = static_cast<Lookup*>(data);
    if (info != nullptr && info->default_source_name != nullptr) l->defaultSource = info->default_source_name;
    l->done = true;
    pa_threaded_mainloop_signal(l->loop, 0);
}

// Called once for each source found and then once more with eol set, so only that last call marks
// the query done. For an unknown name only the last call comes and found stays false.
void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* l = static_cast<Lookup*>(data);
    if (eol == 0 && info != nullptr) {
        l->found = true;
        l->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        return;
    }
    l->done = true;
    pa_threaded_mainloop_signal(l->loop, 0);
}

void readable(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseCapture*>(self)->read(bytes);
}

// Waits (with the loop locked) for an operation's answer.
void await(pa_threaded_mainloop* loop, pa_operation* op, const bool& done) {
    if (op == nullptr) return;
    // Every callback signals the same loop, so a wake may be for something else and both
    // conditions are tested again. The operation's state matters when the connection dies: the
    // operation is cancelled and done never turns true.
    while (!done && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
}

} // namespace

PulseCapture::~PulseCapture() {
    stop();
}

AudioCapture::Opened PulseCapture::start(Buffers buffers) {
    stop();
    // Needs the lock held. It is released first because stop() joins the loop's thread, which
    // cannot finish while this thread keeps the lock. The reason is already a string here, since
    // stop() frees the context it was read from.
    auto failed = [this](const std::string& why, Status status = Status::failed) {
        pa_threaded_mainloop_unlock(loop_);
        stop();
        return Opened{status, why};
    };
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return {Status::failed, "Out of memory"};
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tulo");
    pa_context_set_state_callback(context_, signalLoop, loop_);
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        pa_context_unref(context_);
        loop_ = nullptr;
        context_ = nullptr;
        return {Status::failed, "The sound thread did not start"};
    }
    pa_threaded_mainloop_lock(loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return failed(pa_strerror(pa_context_errno(context_)));
    // The state is read before each wait, so a change that came before the lock was taken is not
    // missed. A state that is neither ready nor on the way there ends the attempt.
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(context_);
        if (s == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(s)) return failed(pa_strerror(pa_context_errno(context_)));
        pa_threaded_mainloop_wait(loop_);
    }

    Lookup server;
    server.loop = loop_;
    await(loop_, pa_context_get_server_info(context_, serverInfo, &server), server.done);
    // An empty name also covers a query that got no answer.
    if (server.defaultSource.empty()) return failed({}, Status::noMicrophone);
    Lookup source;
    source.loop = loop_;
    await(loop_,
          pa_context_get_source_info_by_name(context_, server.defaultSource.c_str(), sourceInfo, &source),
          source.done);
    if (!source.found || source.monitor) return failed({}, Status::noMicrophone);

    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, std::uint32_t(sampleRate), 1};
    stream_ = pa_stream_new(context_, "Dictation", &format, nullptr);
    if (stream_ == nullptr) return failed(pa_strerror(pa_context_errno(context_)));
    buffers_ = std::move(buffers);
    pending_.clear();
    // Room for four buffers, so that the usual appends on the loop's thread need no allocation.
    pending_.reserve(framesPerBuffer * 4);
    pa_stream_set_state_callback(stream_, streamState, loop_);
    pa_stream_set_read_callback(stream_, readable, this);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // One buffer per fragment: 1024 frames of 4 bytes are 4096 bytes, or 64 ms at 16 kHz.
    attr.fragsize = std::uint32_t(framesPerBuffer * sizeof(float));
    // Connects by the name looked up above, so the source recorded is the one that was checked,
    // even if the default changes meanwhile.
    if (pa_stream_connect_record(stream_, server.defaultSource.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
        return failed(pa_strerror(pa_context_errno(context_)));
    for (;;) {
        const pa_stream_state_t s = pa_stream_get_state(stream_);
        if (s == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(s)) return failed(pa_strerror(pa_context_errno(context_)));
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_unlock(loop_);
    return {Status::ok, {}};
}

// Ignores the announced count and drains whatever is readable. An empty peek ends the loop without
// a drop, as there is nothing to drop.
void PulseCapture::read(std::size_t) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
        // A hole (data lost by the server) is skipped.
        if (data != nullptr) {
            const auto* f = static_cast<const float*>(data);
            pending_.insert(pending_.end(), f, f + bytes / sizeof(float));
        }
        pa_stream_drop(stream_);
    }
    // Cuts whole buffers and keeps the rest for the next call: 2500 waiting samples give two
    // buffers of 1024 and leave 452. The pointer handed out is valid only during the call, because
    // the erase below moves the samples.
    std::size_t used = 0;
    while (pending_.size() - used >= framesPerBuffer) {
        if (buffers_) buffers_(pending_.data() + used, framesPerBuffer);
        used += framesPerBuffer;
    }
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
}

// Does nothing when not started, so it can be called repeatedly. The callbacks are removed under
// the lock, so none can run on a released stream; the lock is then dropped before the thread is
// joined. It must therefore not be called from the buffers function. Samples short of a whole
// buffer are not delivered.
void PulseCapture::stop() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    buffers_ = nullptr;
}

} // namespace platform
