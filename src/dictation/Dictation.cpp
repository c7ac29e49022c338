/*
 * Runs dictation takes from the fn key to the recognised text, and learns from the words the user
 * corrects afterwards. A take goes from idle through starting (waiting for permission) and
 * listening to finishing; cancel leads back to idle from any of them. Samples flow from the
 * capture into feed_ and on to the current recognition request, whose answers build up the partial
 * text in result. Callbacks hop to the main thread through toMain and test alive_ there, while
 * take_ and generation_ tell answers for the current take or request from late ones.
 */
#include "dictation/Dictation.h"

#include "base/Json.h"
#include "base/Text.h"
#include "dictation/Corrections.h"
#include "dictation/TakeRules.h"
#include "island/Hub.h"
#include "island/services/AutomationServices.h"
#include "platform/Sounds.h"
#include "shell/Fmt.h"
#include "shell/style/Look.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace dictation {

namespace {

// Subtracting this from any time gives infinity, so no tap can count as the second of a pair.
constexpr double distantPast = -std::numeric_limits<double>::infinity();

// Returns the saved corrections and fills order with the same keys, which learn and forget rely on
// staying in step. Missing or unreadable data gives both empty, and a single value that is not a
// string discards the whole set.
std::map<std::string, std::string> readLearned(const base::Defaults& defaults,
                                               std::vector<std::string>& order) {
    std::map<std::string, std::string> out;
    order.clear();
    const auto bytes = defaults.data("tulo.dictation.learned");
    if (!bytes) return out;
    const auto json = base::json::parse(*bytes);
    if (!json || !json->is_object()) return out;
    for (const auto& [key, value] : json->items()) {
        if (!value.is_string()) {
            order.clear();
            return {};
        }
        if (out.emplace(key, value.get<std::string>()).second) order.push_back(key);
    }
    return out;
}

std::array<int, 3> systemLocalDate(base::WallTime t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const QDate d = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    return {d.year(), d.month(), d.day()};
}

} // namespace

Dictation::Dictation(Deps deps, QObject* parent)
    : QObject(parent), d_(std::move(deps)), levels_(TakeRules::levelCount, TakeRules::levelReset),
      feed_(std::make_shared<Feed>()), finishWork_(d_.scheduler) {
    // Must be set before todayKey below, which calls it.
    if (!d_.localDate) d_.localDate = systemLocalDate;
    learned_ = readLearned(d_.defaults, learnedOrder_);
    wordsKey_ = todayKey();
    wordsToday_ = int(d_.defaults.integer(wordsKey_).value_or(0));
}

// The alive flag falls first, so tasks already queued for the main thread do nothing. Delayed
// tasks are cancelled because some of them hold a bare this.
Dictation::~Dictation() {
    *alive_ = false;
    for (auto id : laterWork_)
        d_.scheduler.cancel(id);
    d_.capture.stop();
    if (request_) request_->cancel();
}

void Dictation::later(double seconds, base::Scheduler::Task task) {
    // Forgets timers that have already run, so the list stays short; the destructor cancels
    // whatever is left in it.
    std::erase_if(laterWork_, [this](base::Scheduler::TimerId id) { return !d_.scheduler.pending(id); });
    laterWork_.push_back(d_.scheduler.after(seconds, std::move(task)));
}

std::string Dictation::todayKey() const {
    const auto [y, m, day] = d_.localDate(d_.scheduler.now());
    return TakeRules::wordsKey(y, m, day);
}

// ---- the key monitors and the state machine ----

void Dictation::start() {
    if (monitors_) return;
    monitors_ = true;
    // Recordings of a run that was killed mid-take.
    Feed::sweep(d_.recordings);
    if (d_.installMonitors)
        d_.installMonitors(KeyHandlers{[this](std::uint16_t code, bool fn) { flags(code, fn); },
                                       [this](std::uint16_t code) { keyDown(code); }});
}

// Reads the fn key's gestures: a hold dictates until release, two short taps start hands-free, and
// one short tap ends hands-free. Repeated reports of the same key position are ignored through
// fnDown_.
void Dictation::flags(std::uint16_t code, bool fn) {
    if (!d_.hub.config().dictation || code != fnCode) return;
    const double now = d_.scheduler.monotonic();
    if (fn) {
        if (fnDown_) return;
        fnDown_ = true;
        fnDownAt_ = now;
        fnUsedAsModifier_ = false;
        // In hands-free a press merely notes its time; the release decides what it meant.
        if (handsFree_) return;
        // Not cancelled by a release: its own tests decide.
        later(holdDelay, [this] {
            if (fnDown_ && !fnUsedAsModifier_ && state_ == State::idle) begin();
        });
        return;
    }
    if (!fnDown_) return;
    fnDown_ = false;
    const double held = now - fnDownAt_;
    if (handsFree_) {
        // A longer press leaves the hands-free take running.
        if (held < stopTap) finish();
        return;
    }
    if (held < shortTap) {
        // The hold timer may have opened a take already. It is dropped quietly, which also returns
        // the state to idle so that begin below can start afresh.
        if (state_ != State::idle) cancel(true);
        // Measured from release to release. A tap during which another key was pressed does not
        // count as the second.
        if (now - lastTapUp_ < doubleTap && !fnUsedAsModifier_) {
            lastTapUp_ = distantPast; // a third tap does not chain
            setHandsFree(true);
            begin();
            return;
        }
        lastTapUp_ = now;
        return;
    }
    // After a real hold, a take during which fn served as a modifier is thrown away instead of
    // typed.
    if (fnUsedAsModifier_)
        cancel(true);
    else
        finish();
}

void Dictation::keyDown(std::uint16_t code) {
    if (fnDown_) {
        // Also stops the pending hold timer from starting a take.
        fnUsedAsModifier_ = true;
        if (state_ == State::idle || handsFree_) return;
        // Soon after the press the key means a shortcut, so the take ends at once. Later it runs
        // on until fn is released, and flags then cancels it because of the mark set above.
        if (d_.scheduler.monotonic() - fnDownAt_ < modifierCancel) cancel(true);
        return;
    }
    if (state_ != State::idle && code == escapeCode) cancel(false);
}

void Dictation::begin() {
    if (state_ != State::idle) return;
    if (d_.micMuted && d_.micMuted()) {
        // Callers raise the flag before begin, so each way out without a take has to lower it
        // again.
        setHandsFree(false);
        d_.hub.say("Your mic is muted", "Unmute it in the island to dictate.", "mic.slash.fill", Look::red());
        return;
    }
    setState(State::starting);
    // Noted before permission is asked, so a prompt coming to the front does not become the
    // target.
    targetApp_ = d_.front ? d_.front() : std::nullopt;
    const std::uint64_t take = ++take_;
    authorize([this, take](bool yes) {
        // A late answer for a take that was cancelled (or replaced) meanwhile opens no mic.
        if (take != take_ || state_ != State::starting) return;
        if (yes) {
            listen();
        } else {
            setState(State::idle);
            setHandsFree(false);
        }
    });
}

void Dictation::finish() {
    if (state_ != State::listening && state_ != State::starting) return;
    setHandsFree(false);
    if (state_ == State::starting) {
        // The microphone is not open yet in this state, so there is nothing to deliver.
        cancel(true);
        return;
    }
    // Set before endAudio, since result delivers on a final answer only in this state.
    setState(State::finishing);
    stopAudio();
    if (request_) request_->endAudio();
    // Waits for the final answer, but no longer than finalGrace; after that the text heard so far
    // is used. The state test skips the delivery if result has already made it.
    finishWork_.start(finalGrace, [this] {
        if (state_ == State::finishing) deliver();
    });
}

void Dictation::cancel(bool silent) {
    finishWork_.cancel();
    stopAudio();
    feed_->stopRecording(false);
    if (request_) request_->cancel();
    request_.reset();
    ++generation_; // answers already on their way to the main thread are dropped too
    // Kept because setState overwrites it, and the message below is meant for a take that was
    // really running.
    const State old = state_;
    setState(State::idle);
    setHandsFree(false);
    setPartial("");
    d_.hub.setListening(false);
    if (!silent && old != State::idle)
        d_.hub.say("Dictation cancelled", "", "xmark.circle.fill", std::nullopt, 1.5);
}

void Dictation::toggleHandsFree() {
    if (active()) {
        finish();
        return;
    }
    // Raised before begin, which may lower it again at once when the mic is muted or access is
    // denied.
    setHandsFree(true);
    begin();
}

std::optional<LiveItem> Dictation::live() const {
    // The starting and finishing states show no live item.
    if (state_ != State::listening) return std::nullopt;
    return LiveItem("dictation", "waveform", Look::red(), Fmt::clock(d_.scheduler.monotonic() - startedAt_),
                    "", std::nullopt, true, LivePriority::dictation, {},
                    [self = const_cast<Dictation*>(this)] { self->finish(); });
}

// ---- learning from the user's fixes ----

void Dictation::watchForFixes(const std::string& pasted) {
    // corrections finds nothing in fewer than three words, so the field need not be read.
    if (Polish::words(pasted).size() < 3) return;
    // Looks twice, to catch both quick and late fixes. A pair found both times is announced once,
    // because learn ignores what it already knows.
    for (const double seconds : {8.0, 25.0}) {
        later(seconds, [this, alive = alive_, pasted] {
            if (!*alive || !focusedText_) return;
            focusedText_([this, alive, pasted](std::optional<std::string> now) {
                // The answer may arrive after this object is gone, so the flag is tested again.
                if (!*alive || !now) return;
                for (const auto& [said, typed] : Polish::corrections(pasted, *now))
                    learn(said, typed);
            });
        });
    }
}

void Dictation::learn(const std::string& said, const std::string& typed) {
    const std::string key = base::text::lower(said);
    const auto at = learned_.find(key);
    if (at != learned_.end() && at->second == typed) return;
    // A word learned anew with another spelling keeps its old place in the order.
    if (at == learned_.end()) learnedOrder_.push_back(key);
    learned_[key] = typed;
    // Over the limit the oldest entry goes, never the one just learned.
    if (learned_.size() > learnedLimit) {
        const auto oldest = std::find_if(learnedOrder_.begin(), learnedOrder_.end(),
                                         [&key](const std::string& k) { return k != key; });
        // The map goes first: erasing from the order would invalidate the iterator that names the
        // key.
        learned_.erase(*oldest);
        learnedOrder_.erase(oldest);
    }
    saveLearned();
    d_.hub.say("Learned “" + typed + "”", "Next time I'll type it your way.", "brain", std::nullopt, 2.5);
}

void Dictation::forget(const std::string& key) {
    if (learned_.erase(key) == 0) return;
    // The find succeeds because each key in learned_ is also in learnedOrder_.
    learnedOrder_.erase(std::find(learnedOrder_.begin(), learnedOrder_.end(), key));
    saveLearned();
}

void Dictation::saveLearned() {
    base::json::Json out = base::json::Json::object();
    for (const auto& key : learnedOrder_)
        out[key] = learned_.at(key);
    // Invalid UTF-8 is replaced rather than thrown on, so one odd word does not stop the save.
    d_.defaults.setData(learnedKey, out.dump(-1, ' ', false, base::json::Json::error_handler_t::replace));
}

void Dictation::setKeyPrompt() {
    if (cloud_.keyPrompt) cloud_.keyPrompt();
}

// ---- permission, capture and recognition ----

void Dictation::authorize(std::function<void(bool)> done) {
    // Without an access check the take goes ahead. In this case and the denied one, done runs
    // before authorize returns.
    const Access access = d_.access ? d_.access() : Access::authorized;
    if (access == Access::authorized) {
        done(true);
        return;
    }
    if (access == Access::denied) {
        // The button captures the hub and the settings function instead of this, so it does not
        // depend on this object when it is pressed later.
        Hub* hub = &d_.hub;
        auto open = d_.openSettings;
        d_.hub.show(IslandAlert("mic.badge.xmark", Look::red(),
                                "Dictation needs the mic and Speech Recognition",
                                "System Settings > Privacy & Security.",
                                {AlertAction("Open settings", true,
                                             [hub, open] {
                                                 if (open) open();
                                                 hub->dismissAlert();
                                             })},
                                8));
        done(false);
        return;
    }
    // Copied out because the answer can come when this object no longer exists; toMain itself must
    // then still be callable.
    auto alive = alive_;
    auto toMain = d_.toMain;
    d_.ask([alive, toMain, done = std::move(done)](bool yes) {
        toMain([alive, done, yes] {
            if (*alive) done(yes);
        });
    });
}

// Resets the state alone; listen has to stop the capture and the recording before calling it.
void Dictation::fail(const std::string& title, const std::string& detail) {
    setState(State::idle);
    setHandsFree(false);
    d_.hub.say(title, detail, "mic.badge.xmark", Look::red());
}

void Dictation::listen() {
    if (!d_.recognizer.available()) {
        fail("Dictation isn't available", "Turn on Siri & Dictation languages in System Settings.");
        return;
    }
    committed_.clear();
    current_.clear();
    setPartial("");
    emptyRestarts_ = 0;

    // Started before the capture, so the first samples find the recording open.
    feed_->startRecording(d_.recordings);
    // The sample callback works on the shared feed and leaves this alone; the level reaches the
    // object on the main thread, after the alive test.
    auto opened = d_.capture.start([feed = feed_, alive = alive_, toMain = d_.toMain,
                                    self = this](const float* samples, std::size_t frames) {
        feed->append(samples, frames);
        const double level = TakeRules::level(samples, frames);
        toMain([alive, self, level] {
            if (*alive) self->addLevel(level);
        });
    });
    if (opened.status != platform::AudioCapture::Status::ok) {
        d_.capture.stop();
        feed_->stopRecording(false);
        if (opened.status == platform::AudioCapture::Status::noMicrophone)
            fail("No microphone found", "");
        else
            fail("Couldn't start the mic", opened.error);
        return;
    }
    nextUtterance();
    // Set before the state changes, since a watcher told of listening may call live, which counts
    // from this time.
    startedAt_ = d_.scheduler.monotonic();
    setState(State::listening);
    d_.sounds.play("Tink");
    d_.hub.setListening(true);
}

// Opens a new recognition request within the same take. Raising the generation makes late answers
// of the previous request fall away in result, and the hints are built anew, so words learned
// meanwhile are included.
void Dictation::nextUtterance() {
    const std::uint64_t generation = ++generation_;
    const auto hints = TakeRules::hints(d_.hub.config().words, learned_);
    request_ = d_.recognizer.start(hints, [alive = alive_, toMain = d_.toMain, self = this,
                                           generation](const platform::SpeechResult& r) {
        toMain([alive, self, generation, r] {
            if (*alive) self->result(generation, r);
        });
    });
    feed_->set(request_);
}

void Dictation::result(std::uint64_t generation, const platform::SpeechResult& r) {
    if (generation != generation_) return;
    if (r.text && !r.text->empty()) {
        // Nothing heard is lost when the recogniser starts its transcription over.
        if (TakeRules::startedOver(current_, *r.text, r.final))
            committed_ = TakeRules::join(committed_, current_);
        // Each answer carries the whole running transcription, so it replaces current_; committed_
        // holds the stretches already closed.
        current_ = *r.text;
        setPartial(TakeRules::join(committed_, current_));
        emptyRestarts_ = 0;
    }
    // An interim answer just updates the text. A final one or an error ends the request.
    if (!r.final && !r.error) return;
    if (state_ == State::finishing) {
        deliver();
        return;
    }
    if (state_ != State::listening) return;
    // Counts requests that ended without text. Any text sets it back to 0, so only an unbroken run
    // of empty ones ends the take; without that limit, silence or a lasting error would restart
    // recognition endlessly.
    if (current_.empty()) ++emptyRestarts_;
    if (emptyRestarts_ < TakeRules::emptyUtterancesThatEnd) {
        // Saves the closed stretch before the next request starts from an empty current_.
        committed_ = TakeRules::join(committed_, current_);
        current_.clear();
        setPartial(committed_);
        nextUtterance();
    } else {
        finish();
    }
}

void Dictation::addLevel(double level) {
    // Levels still queued when the audio stopped must not overwrite the reset bars.
    if (state_ != State::listening) return;
    // Drops the oldest level for each new one, so the length stays at levelCount.
    levels_.erase(levels_.begin());
    levels_.push_back(level);
    emit levelsChanged();
    changed();
}

void Dictation::stopAudio() {
    d_.capture.stop();
    feed_->set(nullptr);
    std::fill(levels_.begin(), levels_.end(), TakeRules::levelReset);
    emit levelsChanged();
    changed();
}

// ---- published state ----

void Dictation::setState(State s) {
    // Without a real change nobody is notified. The new value is stored before the signal, so
    // listeners read the current state.
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
    changed();
}

void Dictation::setPartial(std::string p) {
    if (partial_ == p) return;
    partial_ = std::move(p);
    emit partialChanged();
    changed();
}

void Dictation::setHandsFree(bool on) {
    if (handsFree_ == on) return;
    handsFree_ = on;
    emit handsFreeChanged();
    changed();
}

std::function<void()> Dictation::watch(std::function<void()> changed) {
    const int id = nextWatcher_++;
    watchers_[id] = std::move(changed);
    // Holding alive lets the owner call this even after the Dictation is gone.
    return [this, id, alive = alive_] {
        if (*alive) watchers_.erase(id);
    };
}

void Dictation::changed() {
    // A watcher may stop watching from inside its call.
    const auto now = watchers_;
    // Goes through the copy but checks the live map, so a watcher removed by an earlier one in the
    // same round is not called.
    for (const auto& [id, fn] : now)
        if (watchers_.count(id) != 0U && fn) fn();
}

QVariantList Dictation::levelsValue() const {
    QVariantList out;
    for (double l : levels_)
        out.push_back(l);
    return out;
}

} // namespace dictation
