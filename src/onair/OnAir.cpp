/*
 * Watches recording and camera use and mutes microphones through asynchronous writes to the sound
 * server. Each poll compares the new readings with the last ones and raises a notice when the air
 * goes live. A mute request picks its sources, records them, and sends one round of writes through
 * writeAll; if the server accepts none, the same sources are tried again by volume. A round ends
 * in succeed or refuse, which settle the state and the stored record. While a round is open busy_
 * holds back new requests, and device changes first restore the stored record and later mute
 * newcomers.
 */
#include "onair/OnAir.h"

#include "base/Log.h"
#include "island/Hub.h"
#include "shell/style/Look.h"

#include <algorithm>
#include <memory>

namespace onair {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A source muted through volume reads as still muted while every channel we set is silent.
bool silent(const platform::AudioDevices::Source& s) {
    // Stays false when none of the first three channels can be set, so such a source never reads
    // as silent. Channels we can't set are ignored: a settable one at 0 beside a fixed one at 0.4
    // still gives true.
    bool any = false;
    for (std::size_t n = 0; n < s.channels.size() && n < OnAir::volumeChannels; ++n) {
        if (!s.channels[n].settable) continue;
        if (s.channels[n].volume > 0) return false;
        any = true;
    }
    return any;
}

} // namespace

OnAir::OnAir(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {
    d_.devices.setChanged([this] { devicesChanged(); });
    // The device list may be ready before the callback is in place, so the first look is taken
    // here instead of waiting for the next change.
    if (d_.devices.state().ready) devicesChanged();
}

OnAir::~OnAir() {
    *alive_ = false;
    // The callback holds this, so it must be taken out before the object goes. Answers still on
    // their way are stopped by alive_ instead.
    d_.devices.setChanged({});
}

std::vector<const OnAir::Source*> OnAir::captureSources() const {
    // The pointers lead into the device state's own list, so callers use them at once and copy a
    // Source before it goes into a callback.
    std::vector<const Source*> list;
    for (const Source& s : d_.devices.state().sources)
        if (!s.monitor) list.push_back(&s);
    return list;
}

bool OnAir::micInUse() const {
    const auto& state = d_.devices.state();
    for (const auto& stream : state.streams) {
        // A corked stream is paused and doesn't count. A stream on a monitor source doesn't
        // either, as it records what is being played and not a microphone.
        if (stream.corked) continue;
        for (const Source& s : state.sources)
            if (s.index == stream.source && !s.monitor) return true;
    }
    return false;
}

void OnAir::poll() {
    const bool cam = d_.cameraInUse ? d_.cameraInUse() : false;
    const bool m = micInUse();
    const bool live = cam || m;
    // Kept before camera_ is overwritten, because the smart mode check below needs to see the step
    // from off to on.
    const bool wasCamera = camera_;
    if (cam != camera_ || m != mic_) {
        camera_ = cam;
        mic_ = m;
        emit changed();
    }
    if (cam && !wasCamera && d_.smartTakesCamera && d_.smartTakesCamera()) {
        // wasLive_ is brought up to date before leaving; otherwise the next poll would take the
        // same camera for a new start and show the notice after all.
        wasLive_ = live;
        return;
    }
    // Only the step from nothing in use to something in use gives a notice: a microphone that
    // joins a running camera adds none. A start during dictation is passed over for good, since
    // wasLive_ is set below all the same.
    if (live && !wasLive_ && !(d_.dictating && d_.dictating())) {
        d_.hub.feel(Mood::surprised, 1.6);
        std::vector<AlertAction> actions{
            AlertAction(muted_ ? "Unmute" : "Mute mic", true, [this] { toggleMute(); })};
        d_.hub.show(IslandAlert(cam ? "video.fill" : "mic.fill", Look::red(),
                                cam ? "Camera is on" : "Mic is on",
                                muted_ ? "You're muted." : "Tap the mic in the island to mute everywhere.",
                                std::move(actions), 4));
    }
    wasLive_ = live;
}

std::optional<LiveItem> OnAir::live() const {
    // Being muted is not enough for an item: with neither camera nor microphone in use there is
    // none. Otherwise muted wins over camera, and camera over microphone.
    if (!camera_ && !mic_) return std::nullopt;
    const char* symbol = muted_ ? "mic.slash.fill" : camera_ ? "video.fill" : "mic.fill";
    const char* text = muted_ ? "Muted" : camera_ ? "On air" : "Mic on";
    auto* self = const_cast<OnAir*>(this);
    return LiveItem("onair", symbol, muted_ ? Color::white(0.8) : Look::red(), text, "", std::nullopt,
                    !muted_, LivePriority::onair, [self] { self->toggleMute(); });
}

void OnAir::setMuted(bool on) {
    // A press while the server is still answering counts once it has.
    if (busy_) {
        // Each press overwrites the one before, so of on, off, on during one round only the last
        // on is left for writeAll to run.
        wanted_ = on;
        return;
    }
    wanted_.reset();
    if (on == muted_) return;
    const auto capture = captureSources();
    // No microphone at all: nothing to do, and nothing to say.
    if (capture.empty()) return;

    if (on) {
        std::vector<Source> targets;
        for (const Source* s : capture)
            if (!s->muted) targets.push_back(*s);
        // All capture sources go in, also those the user had muted, so that muteNewcomers takes up
        // only what appears after this point.
        known_.clear();
        for (const Source* s : capture)
            known_.insert(s->index);
        if (targets.empty()) { // the user muted them all already: none of them is ours to unmute
            ours_.clear();
            byVolume_ = false;
            succeed(true);
            return;
        }
        ours_.clear();
        for (const Source& s : targets)
            ours_.push_back(s.name);
        byVolume_ = false;
        record();
        writeAll(
            targets,
            [this](const Source& s, platform::AudioDevices::Done done) {
                d_.devices.setMute(s.index, true, std::move(done));
            },
            [this, targets](std::vector<std::string> accepted) {
                // One accepted source is enough to count as muted; ours_ then shrinks to the
                // accepted names, so unmuting won't touch the others. Only when all refuse is the
                // volume tried.
                if (accepted.empty()) {
                    muteByVolume(targets);
                    return;
                }
                ours_ = std::move(accepted);
                record();
                succeed(true);
            });
        return;
    }

    // Matched by name, as the name is what the record keeps, while an index belongs to one
    // appearance of a source.
    std::vector<Source> targets;
    for (const Source* s : capture)
        if (contains(ours_, s->name)) targets.push_back(*s);
    if (targets.empty()) { // what we muted is gone; nothing else is ours
        succeed(false);
        return;
    }
    if (byVolume_) {
        unmuteByVolume(targets);
        return;
    }
    writeAll(
        targets,
        [this](const Source& s, platform::AudioDevices::Done done) {
            d_.devices.setMute(s.index, false, std::move(done));
        },
        [this, targets](std::vector<std::string> accepted) {
            if (accepted.empty())
                unmuteByVolume(targets);
            else
                succeed(false);
        });
}

void OnAir::muteByVolume(std::vector<Source> targets) {
    std::vector<Source> written;
    std::vector<std::vector<float>> volumes;
    for (const Source& s : targets) {
        std::vector<float> v;
        bool any = false;
        // The server gets a value for every channel, so channels past the third or not settable
        // are sent back with the volume they had.
        for (std::size_t n = 0; n < s.channels.size(); ++n) {
            v.push_back(s.channels[n].volume);
            if (n >= volumeChannels || !s.channels[n].settable) continue;
            // One value serves all sources: the first settable channel met. With microphones at
            // 0.9 and 0.6, 0.9 is saved and both return to it.
            if (!savedVolume_) savedVolume_ = s.channels[n].volume;
            v[n] = 0;
            any = true;
        }
        if (!any) continue;
        written.push_back(s);
        volumes.push_back(std::move(v));
    }
    if (written.empty()) {
        refuse();
        return;
    }
    ours_.clear();
    for (const Source& s : written)
        ours_.push_back(s.name);
    // Set before record(), which stores the saved volume only in this mode. adopt() later tells
    // the two ways of muting apart by whether that value is there.
    byVolume_ = true;
    record();
    auto table = std::make_shared<std::vector<std::vector<float>>>(std::move(volumes));
    auto order = std::make_shared<std::vector<std::uint32_t>>();
    for (const Source& s : written)
        order->push_back(s.index);
    writeAll(
        written,
        [this, table, order](const Source& s, platform::AudioDevices::Done done) {
            // order and table run in step, so a source's place in one finds its volumes in the
            // other.
            const auto at = std::find(order->begin(), order->end(), s.index) - order->begin();
            d_.devices.setVolume(s.index, (*table)[static_cast<std::size_t>(at)], std::move(done));
        },
        [this](std::vector<std::string> accepted) {
            if (accepted.empty()) {
                refuse();
                return;
            }
            ours_ = std::move(accepted);
            record();
            succeed(true);
        });
}

void OnAir::unmuteByVolume(std::vector<Source> targets) {
    // A saved 0.9 comes back as 0.9, a saved 0.2 is raised to 0.5, and with nothing saved the
    // result is 0.75.
    const float restore = std::max(savedVolume_.value_or(restoreVolume), static_cast<float>(leastVolume));
    // muteByVolume fills only an empty value, so clearing it lets the next mute save a fresh one.
    // This round works with the copy in restore.
    savedVolume_.reset();
    std::vector<Source> written;
    for (const Source& s : targets) {
        for (std::size_t n = 0; n < s.channels.size() && n < volumeChannels; ++n)
            if (s.channels[n].settable) {
                written.push_back(s);
                break;
            }
    }
    if (written.empty()) {
        refuse();
        return;
    }
    writeAll(
        written,
        [this, restore](const Source& s, platform::AudioDevices::Done done) {
            std::vector<float> v;
            for (std::size_t n = 0; n < s.channels.size(); ++n)
                v.push_back(n < volumeChannels && s.channels[n].settable ? restore : s.channels[n].volume);
            d_.devices.setVolume(s.index, std::move(v), std::move(done));
        },
        [this](std::vector<std::string> accepted) {
            if (accepted.empty())
                refuse();
            else
                succeed(false);
        });
}

void OnAir::writeAll(const std::vector<Source>& targets,
                     std::function<void(const Source&, platform::AudioDevices::Done)> write,
                     std::function<void(std::vector<std::string>)> then) {
    struct Round {
        std::size_t waiting;
        std::vector<std::string> accepted;
        std::function<void(std::vector<std::string>)> then;
    };
    // targets must not be empty: `then` runs from the last answer, so with no source it would
    // never run and busy_ would stay raised. Callers check this first.
    auto round = std::make_shared<Round>(Round{targets.size(), {}, std::move(then)});
    ++busy_;
    std::weak_ptr<bool> alive = alive_;
    for (const Source& s : targets) {
        write(s, [this, alive, round, name = s.name](bool ok) {
            // Must come before any member is touched, since an answer may arrive after the object
            // is destroyed.
            if (alive.expired() || !*alive.lock()) return;
            if (ok) round->accepted.push_back(name);
            if (--round->waiting > 0) return;
            // Lowered before `then`, which may open another round. If a refused mute goes on to
            // the volume, busy_ goes 1, 0, 1 and the waiting request stays put until that second
            // round ends.
            --busy_;
            round->then(std::move(round->accepted));
            if (!busy_ && wanted_) setMuted(*wanted_);
        });
    }
}

void OnAir::succeed(bool on) {
    muted_ = on;
    if (!on) {
        // Nothing is ours once unmuted, and a record left behind would be taken up at the next
        // start.
        ours_.clear();
        byVolume_ = false;
        forget();
    }
    emit changed();
    d_.sounds.play(on ? "Pop" : "Tink");
    d_.hub.feel(on ? Mood::sleepy : Mood::happy, 1.2);
    // Sources that came while the server answered.
    if (on) muteNewcomers();
}

void OnAir::refuse() {
    // After a failed mute there is nothing to remember. After a failed unmute muted_ is still
    // true, and names and record stay so that another press can try the same sources again.
    if (!muted_) {
        ours_.clear();
        byVolume_ = false;
        forget();
    }
    d_.hub.show(IslandAlert("mic.badge.xmark", Look::red(), "This mic can't be muted from here",
                            "Use the app's own mute button.", {}, 3));
}

void OnAir::record() {
    d_.defaults.setTexts(mutedKey, ours_);
    if (byVolume_ && savedVolume_)
        d_.defaults.setReal(volumeKey, *savedVolume_);
    else
        d_.defaults.remove(volumeKey);
    if (d_.saveNow) d_.saveNow();
}

void OnAir::forget() {
    // Without a stored key there is nothing to remove, which spares a write of the defaults.
    if (!d_.defaults.value(mutedKey) && !d_.defaults.value(volumeKey)) return;
    d_.defaults.remove(mutedKey);
    d_.defaults.remove(volumeKey);
    if (d_.saveNow) d_.saveNow();
}

void OnAir::devicesChanged() {
    if (!d_.devices.state().ready) return;
    if (!adopted_) adopt();
    // During a round newcomers are left alone; they are picked up when it ends in a mute.
    if (muted_ && !busy_) muteNewcomers();
}

void OnAir::adopt() {
    adopted_ = true;
    const auto names = d_.defaults.texts(mutedKey);
    if (!names || names->empty()) {
        forget();
        return;
    }
    const auto volume = d_.defaults.real(volumeKey);
    std::vector<std::string> still;
    // A name stays ours only if its source still looks the way we left it: silent if a volume was
    // stored, otherwise with its mute flag set.
    for (const Source* s : captureSources())
        if (contains(*names, s->name) && (volume ? silent(*s) : s->muted)) still.push_back(s->name);
    if (still.empty()) {
        base::log("the microphones muted before are no longer muted; the record is dropped");
        forget();
        return;
    }
    ours_ = std::move(still);
    byVolume_ = volume.has_value();
    if (volume) savedVolume_ = static_cast<float>(*volume);
    // Every microphone present now counts as known, so one that is open at the start is left as it
    // is and not muted as a newcomer.
    known_.clear();
    for (const Source* s : captureSources())
        known_.insert(s->index);
    muted_ = true;
    record();
    base::log("the microphones muted before the last quit are still muted: the island starts muted");
    emit changed();
}

// While muted, a microphone that appears (a headset plugged in) is muted too.
void OnAir::muteNewcomers() {
    std::vector<Source> fresh;
    for (const Source* s : captureSources()) {
        if (known_.count(s->index)) continue;
        // Marked before the server answers, so a source that refuses isn't tried again at each
        // device change. This also ends the chain of calls from the callback below.
        known_.insert(s->index);
        if (byVolume_ ? silent(*s) : s->muted) continue;
        fresh.push_back(*s);
    }
    if (fresh.empty()) return;
    for (const Source& s : fresh)
        if (!contains(ours_, s.name)) ours_.push_back(s.name);
    record();
    writeAll(
        fresh,
        [this](const Source& s, platform::AudioDevices::Done done) {
            // Newcomers are muted the same way as the first sources, because unmuting picks one
            // way for all of ours_.
            if (!byVolume_) {
                d_.devices.setMute(s.index, true, std::move(done));
                return;
            }
            std::vector<float> v;
            for (std::size_t n = 0; n < s.channels.size(); ++n)
                v.push_back(n < volumeChannels && s.channels[n].settable ? 0.0f : s.channels[n].volume);
            d_.devices.setVolume(s.index, std::move(v), std::move(done));
        },
        [this, fresh](std::vector<std::string> accepted) {
            for (const Source& s : fresh)
                if (!contains(accepted, s.name))
                    ours_.erase(std::remove(ours_.begin(), ours_.end(), s.name), ours_.end());
            record();
            // Sources may have come while we waited.
            if (muted_) muteNewcomers();
        });
}

} // namespace onair
