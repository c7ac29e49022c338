/*
 * Mirrors the sources and recording streams of a PulseAudio server and sends mute and volume
 * writes to it. Loop holds the connection and both tables on libpulse's own thread; after each
 * change publish copies them into a State and queues it to the owner, whose take stores it, so the
 * two threads share no table. Writes go the other way under the mainloop lock, and their results
 * return through the same kind of queued call. When the server goes away the tables are emptied,
 * open writes are refused and a timer tries again.
 */
#include "platform/x11/PulseAudioDevices.h"

#include "base/Log.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <map>
#include <pulse/pulseaudio.h>
#include <vector>

namespace platform {

// Everything here but the constructor, the destructor and the writes runs on libpulse's thread.
struct PulseAudioDevices::Loop {
    PulseAudioDevices* owner;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Set while a reconnection is scheduled, and null otherwise.
    pa_time_event* retry = nullptr;
    std::map<std::uint32_t, Source> sources;
    std::map<std::uint32_t, Stream> streams;
    int listing = 0; // full listings still running
    // True from the end of the first full listing until the connection is lost; until then single
    // reads and removals are not published.
    bool ready = false;

    explicit Loop(PulseAudioDevices* o) : owner(o) {}

    pa_mainloop_api* api() { return pa_threaded_mainloop_get_api(loop); }

    // Runs under the loop's lock, from the constructor, or on the loop's thread, from onRetry.
    void connect() {
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tulo");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.dorvent.tulo");
        context = pa_context_new_with_proplist(api(), "Tulo", props);
        pa_proplist_free(props);
        if (!context) return;
        pa_context_set_state_callback(context, &Loop::onState, this);
        pa_context_set_subscribe_callback(context, &Loop::onEvent, this);
        // NOAUTOSPAWN keeps libpulse from starting a server itself. A refusal on the spot takes
        // the same way as a later loss.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) lost();
    }

    void drop() {
        if (!context) return;
        // The callbacks go first: disconnecting moves the context to TERMINATED, which would
        // otherwise call onState and enter lost again.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void lost() {
        // The context goes before the writes are refused, so no onWritten can arrive later for a
        // Pending that has been deleted.
        drop();
        refuseOutstanding();
        // Without a server the retries stay quiet: only a change is posted.
        const bool had = ready || !sources.empty() || !streams.empty();
        sources.clear();
        streams.clear();
        ready = false;
        if (had) publish();
        // One timer is enough, however often lost is called before it fires.
        if (retry) return;
        timeval tv;
        pa_timeval_add(pa_gettimeofday(&tv), 2 * PA_USEC_PER_SEC);
        retry = api()->time_new(api(), &tv, &Loop::onRetry, this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* self) {
        auto* l = static_cast<Loop*>(self);
        // The event is cleared before connect, because connect can fail straight into lost, which
        // sets a new timer only when retry is null.
        api->time_free(e);
        l->retry = nullptr;
        l->connect();
    }

    static void onState(pa_context* c, void* self) {
        auto* l = static_cast<Loop*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                  PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                                                  PA_SUBSCRIPTION_MASK_SERVER);
            // Subscribing before listing means a change made during the listing is still reported.
            // Unreferencing an operation only gives up our hold on it; the request goes on.
            if (pa_operation* o = pa_context_subscribe(c, mask, nullptr, nullptr)) pa_operation_unref(o);
            l->listAll();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            l->lost();
            break;
        default:
            break;
        }
    }

    void listAll() {
        sources.clear();
        streams.clear();
        // One count for each listing. One that could not be sent takes its own count off, so the
        // other alone brings it to 0.
        listing = 2;
        if (pa_operation* o = pa_context_get_source_info_list(context, &Loop::onSource, this))
            pa_operation_unref(o);
        else
            --listing;
        if (pa_operation* o = pa_context_get_source_output_info_list(context, &Loop::onStream, this))
            pa_operation_unref(o);
        else
            --listing;
    }

    // Called at the end of each full listing: the first takes listing from 2 to 1, the second to
    // 0, and only then are both tables complete enough to publish.
    void listed() {
        if (listing > 0 && --listing == 0) {
            ready = true;
            publish();
        }
    }

    void readSource(const pa_source_info* info) {
        if (!info) return;
        Source s;
        s.index = info->index;
        s.name = info->name ? info->name : "";
        // Only a monitor source, which records what a sink plays, has a valid sink index here.
        s.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        s.muted = info->mute != 0;
        // PA_VOLUME_NORM, full volume without amplification, becomes 1.0 and half of it 0.5;
        // amplified channels come out above 1.
        for (unsigned n = 0; n < info->volume.channels; ++n)
            s.channels.push_back({static_cast<float>(info->volume.values[n]) / PA_VOLUME_NORM, true});
        sources[s.index] = std::move(s);
    }
    void readStream(const pa_source_output_info* info) {
        if (info) streams[info->index] = Stream{info->index, info->source, info->corked != 0};
    }
    // The full listings count down to the first publication; single reads publish when done.
    static void onSource(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* l = static_cast<Loop*>(self);
        // eol is positive at the end of the list and negative on an error, and info carries no
        // entry in either case. Both count as finished, so a failed listing does not hold back the
        // other.
        if (eol)
            l->listed();
        else
            l->readSource(info);
    }
    static void onStream(pa_context*, const pa_source_output_info* info, int eol, void* self) {
        auto* l = static_cast<Loop*>(self);
        if (eol)
            l->listed();
        else
            l->readStream(info);
    }
    static void onOneSource(pa_context*, const pa_source_info* info, int eol, void* self) {
        auto* l = static_cast<Loop*>(self);
        if (!eol)
            l->readSource(info);
        else if (l->ready)
            l->publish();
    }
    static void onOneStream(pa_context*, const pa_source_output_info* info, int eol, void* self) {
        auto* l = static_cast<Loop*>(self);
        if (!eol)
            l->readStream(info);
        else if (l->ready)
            l->publish();
    }

    // One source or stream changed: read it again, and publish once the answer is in.
    static void onEvent(pa_context* c, pa_subscription_event_type_t t, std::uint32_t index, void* self) {
        auto* l = static_cast<Loop*>(self);
        // The event type packs what was touched and what happened to it into one number, and the
        // masks take them apart.
        const auto facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) return;
        if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
            // With the mask given to pa_context_subscribe, and server events already gone, what is
            // not a source is a source output.
            if (facility == PA_SUBSCRIPTION_EVENT_SOURCE)
                l->sources.erase(index);
            else
                l->streams.erase(index);
            if (l->ready) l->publish();
            return;
        }
        // New and changed entries take the same way, since the read overwrites or creates the
        // entry at its index.
        pa_operation* o = facility == PA_SUBSCRIPTION_EVENT_SOURCE
                              ? pa_context_get_source_info_by_index(c, index, &Loop::onOneSource, l)
                              : pa_context_get_source_output_info(c, index, &Loop::onOneStream, l);
        if (o) pa_operation_unref(o);
    }

    // Posts a complete snapshot, not a difference, so the owner can simply replace its state.
    // Entries are in index order, as the maps keep them.
    void publish() {
        State s;
        s.ready = ready;
        for (const auto& [i, source] : sources)
            s.sources.push_back(source);
        for (const auto& [i, stream] : streams)
            s.streams.push_back(stream);
        QMetaObject::invokeMethod(
            owner, [o = owner, s = std::move(s)]() mutable { o->take(std::move(s)); }, Qt::QueuedConnection);
    }

    // Travels through libpulse as the callback's user data. Once sent, it is freed by whichever
    // comes first of onWritten, refuseOutstanding and the destructor; if it could not be sent,
    // write frees it.
    struct Pending {
        Loop* loop;
        Done done;
    };
    // Writes sent and not answered: a lost server cancels them without a word, so they are
    // answered here as refused.
    std::vector<Pending*> outstanding;
    static void onWritten(pa_context*, int success, void* p) {
        // Takes ownership back from libpulse; the pointer must also leave outstanding, or
        // refuseOutstanding would delete it a second time.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(p));
        auto& list = pending->loop->outstanding;
        list.erase(std::remove(list.begin(), list.end(), pending.get()), list.end());
        answer(pending->loop->owner, std::move(pending->done), success != 0);
    }
    void refuseOutstanding() {
        for (Pending* p : outstanding) {
            answer(owner, std::move(p->done), false);
            delete p;
        }
        outstanding.clear();
    }
    // Sends one write under the loop's lock; false when there is no server to send it to.
    template <typename Send> void write(Done done, Send send) {
        // libpulse runs its callbacks with this lock held, so onWritten cannot come before the
        // pending write is in outstanding.
        pa_threaded_mainloop_lock(loop);
        auto* pending = new Pending{this, std::move(done)};
        pa_operation* o = nullptr;
        if (context && pa_context_get_state(context) == PA_CONTEXT_READY) o = send(pending);
        if (o) {
            outstanding.push_back(pending);
            pa_operation_unref(o);
        }
        pa_threaded_mainloop_unlock(loop);
        // No operation took the pointer, so it still belongs to this thread and can be used after
        // the unlock.
        if (!o) {
            answer(owner, std::move(pending->done), false);
            delete pending;
        }
    }
    // Queues done to the owner's thread, so it never runs inside setMute or setVolume, nor on
    // libpulse's thread. An empty done is allowed.
    static void answer(PulseAudioDevices* owner, Done done, bool ok) {
        if (!done || !owner) return;
        QMetaObject::invokeMethod(
            owner, [done = std::move(done), ok] { done(ok); }, Qt::QueuedConnection);
    }
};

PulseAudioDevices::PulseAudioDevices(QObject* parent) : QObject(parent), loop_(std::make_unique<Loop>(this)) {
    // If this fails, loop stays null: writes are then answered false and the destructor has
    // nothing to stop.
    loop_->loop = pa_threaded_mainloop_new();
    if (!loop_->loop) {
        base::log("audio devices: libpulse could not make its loop");
        return;
    }
    pa_threaded_mainloop_set_name(loop_->loop, "tulo-pulse");
    pa_threaded_mainloop_lock(loop_->loop);
    // Connecting before the thread starts is fine: the state callbacks and the retry timer wait
    // until the loop runs.
    loop_->connect();
    pa_threaded_mainloop_unlock(loop_->loop);
    if (pa_threaded_mainloop_start(loop_->loop) < 0)
        base::log("audio devices: libpulse's thread did not start");
}

PulseAudioDevices::~PulseAudioDevices() {
    if (!loop_->loop) return;
    pa_threaded_mainloop_lock(loop_->loop);
    // With the context dropped and the timer freed, no callback can reach Loop any more. Writes
    // still open are deleted below without calling their done.
    loop_->drop();
    if (loop_->retry) {
        loop_->api()->time_free(loop_->retry);
        loop_->retry = nullptr;
    }
    for (Loop::Pending* p : loop_->outstanding)
        delete p;
    loop_->outstanding.clear();
    // The lock must be released before stop, which waits for the thread to end; the thread needs
    // the lock to get there.
    pa_threaded_mainloop_unlock(loop_->loop);
    pa_threaded_mainloop_stop(loop_->loop);
    pa_threaded_mainloop_free(loop_->loop);
}

// Runs on the owner's thread from publish's queued call. The state is stored first, so changed_
// already finds the new one.
void PulseAudioDevices::take(State state) {
    state_ = std::move(state);
    if (changed_) changed_();
}

void PulseAudioDevices::setMute(std::uint32_t source, bool mute, Done done) {
    if (!loop_->loop) return Loop::answer(this, std::move(done), false);
    // Capturing by reference is enough, because write calls the lambda before it returns.
    loop_->write(std::move(done), [&](Loop::Pending* p) {
        return pa_context_set_source_mute_by_index(loop_->context, source, mute ? 1 : 0, &Loop::onWritten, p);
    });
}

void PulseAudioDevices::setVolume(std::uint32_t source, std::vector<float> volumes, Done done) {
    // v.values below has room for PA_CHANNELS_MAX entries, and a volume without channels would be
    // invalid.
    if (!loop_->loop || volumes.empty() || volumes.size() > PA_CHANNELS_MAX)
        return Loop::answer(this, std::move(done), false);
    pa_cvolume v;
    pa_cvolume_init(&v);
    v.channels = static_cast<std::uint8_t>(volumes.size());
    for (std::size_t n = 0; n < volumes.size(); ++n) {
        // The reverse of readSource: 0.5 becomes half of PA_VOLUME_NORM and a negative value
        // becomes 0. The upper bound keeps the rounded result within PA_VOLUME_MAX.
        const double raw =
            std::clamp(static_cast<double>(volumes[n]), 0.0, 1.0 * PA_VOLUME_MAX / PA_VOLUME_NORM);
        v.values[n] = static_cast<pa_volume_t>(std::lround(raw * PA_VOLUME_NORM));
    }
    loop_->write(std::move(done), [&](Loop::Pending* p) {
        return pa_context_set_source_volume_by_index(loop_->context, source, &v, &Loop::onWritten, p);
    });
}

} // namespace platform
