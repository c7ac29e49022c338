// Delivery of a take: its text tidied for the receiving app and pasted there through the
// clipboard, which is put back afterwards.
#include "base/Text.h"
#include "dictation/Dictation.h"
#include "dictation/TakeRules.h"
#include "island/Hub.h"
#include "island/services/AutomationServices.h"
#include "platform/Pasteboard.h"
#include "shell/Clipboard.h"
#include "shell/Secrets.h"

#include <unistd.h>

namespace dictation {

namespace {

// Clipboard managers (and our own history) skip a write that carries these.
const std::vector<std::pair<std::string, std::string>>& pasteMarkers() {
    // Goes with the temporary write in paste(), which restore replaces later. The concealed list
    // below is for text left on the clipboard for the user.
    static const std::vector<std::pair<std::string, std::string>> m{{"org.nspasteboard.TransientType", ""},
                                                                    {"x-kde-passwordManagerHint", "secret"}};
    return m;
}
const std::vector<std::pair<std::string, std::string>>& concealedMarkers() {
    static const std::vector<std::pair<std::string, std::string>> m{{"org.nspasteboard.ConcealedType", ""},
                                                                    {"x-kde-passwordManagerHint", "secret"}};
    return m;
}

} // namespace

// Ends the take before anything slow runs. The callbacks below work on copies of the text, target
// and start time, never on the take's members. Empty text is not stopped here, so the cloud pass
// can still supply words when the device heard none.
void Dictation::deliver() {
    finishWork_.cancel();
    // Moves on before the request is cancelled, so a result carrying the earlier number can be
    // told from a current one.
    ++generation_;
    if (request_) request_->cancel();
    request_.reset();
    feed_->set(nullptr);
    const std::string text =
        base::text::trim(TakeRules::join(committed_, current_), base::text::Space::whitespaceAndNewlines);
    // From here the recording belongs to this chain: tidyAndType deletes it, or the callback that
    // finds the controller gone.
    const auto location = feed_->stopRecording(true);
    // What typing needs of this take, taken now: a new take may begin before the text is typed.
    const auto target = targetApp_;
    const double startedAt = startedAt_;
    setState(State::idle);
    setPartial("");
    d_.hub.setListening(false);

    // The cloud pass: a recording, the switch on, a stored key and a take long enough.
    const bool cloud = location && cloud_.transcribe && d_.hub.config().cloudDictation &&
                       d_.scheduler.monotonic() - startedAt > cloudLeast;
    // The length runs up to this moment, not to the last word spoken. At 0.7 s the device text is
    // used; at 0.9 s the key lookup goes ahead.
    if (!cloud) {
        tidyAndType(text, location, target, startedAt);
        return;
    }
    Secrets::get(Secrets::elevenlabs)
        .then(this,
              [this, alive = alive_, text, location, target, startedAt](std::optional<std::string> key) {
                  // Tested before any member is touched, because the controller may have been
                  // destroyed during the lookup.
                  if (!*alive) {
                      ::unlink(location->c_str());
                      return;
                  }
                  if (!key || key->empty()) {
                      tidyAndType(text, location, target, startedAt);
                      return;
                  }
                  d_.hub.say("Transcribing…", "", "waveform", d_.hub.accent(), 1.2);
                  cloud_.transcribe(
                      *location, *key, TakeRules::hints(d_.hub.config().words, learned_),
                      [this, alive, text, location, target, startedAt](std::optional<std::string> heard) {
                          if (!*alive) {
                              ::unlink(location->c_str());
                              return;
                          }
                          // No answer or an empty one falls back to the device's text, so a failed
                          // transcription loses no words.
                          tidyAndType(heard && !heard->empty() ? *heard : text, location, target, startedAt);
                      });
              });
}

// The recording goes first, so it is deleted even when there is no text to type. The untidied text
// travels along as `raw` for the alert's "Copy raw".
void Dictation::tidyAndType(const std::string& text, std::optional<std::string> location,
                            std::optional<Target> target, double startedAt) {
    if (location) ::unlink(location->c_str());
    if (text.empty()) return;
    const Polish::Style style = TakeRules::style(target ? target->bundleID : std::string(),
                                                 target ? target->kind : platform::AppKind::other);
    const Polish::Vocab vocab = TakeRules::vocabulary(learned_, d_.hub.config().words);
    const std::string cleaned = Polish::clean(text, style, vocab);
    // The vocabulary is applied again to what comes back, since the polish step may have respelled
    // a word that clean had already set.
    auto typeIt = [this, alive = alive_, vocab, text, target, startedAt](std::string tidied) {
        if (*alive) type(Polish::applyVocab(tidied, vocab), text, target, startedAt);
    };
    if (d_.polish)
        d_.polish(cleaned, style, typeIt);
    else
        typeIt(cleaned);
}

// Counts the words, then chooses between a concealed copy, a plain copy and a paste. The count
// comes first, so a take that is only copied counts too.
void Dictation::type(const std::string& text, const std::string& raw, std::optional<Target> target,
                     double startedAt) {
    const auto n = int(Polish::words(text).size());
    // Past midnight the count starts again from what the new day has stored.
    const std::string key = todayKey();
    // With 900 words in memory from yesterday and nothing stored under the new key, the total
    // restarts at 0, and a take of 12 words makes it 12.
    if (key != wordsKey_) {
        wordsKey_ = key;
        wordsToday_ = int(d_.defaults.integer(key).value_or(0));
    }
    wordsToday_ += n;
    d_.defaults.setInteger(key, wordsToday_);
    emit wordsTodayChanged();

    auto go = [this, alive = alive_, text, raw, target, startedAt](bool secure) {
        if (!*alive) return;
        // Comes before the permission test, so text meant for a password field is never put on the
        // clipboard by the plain copy below.
        if (secure) {
            // A secret typed by voice: copied, but hidden from clipboard managers.
            Clipboard::pasteboard().writeMarkedText(text, concealedMarkers());
            Clipboard::markOwnWrite();
            d_.hub.say("Password field: copied instead", "Press ⌘V if you really want it there.", "lock.fill",
                       std::nullopt, 3.5);
            return;
        }
        // Without a `trusted` function the paste goes ahead.
        if (d_.trusted && !d_.trusted()) {
            Clipboard::copy(text);
            d_.hub.say("Copied. Press ⌘V", "Allow Tulo in Accessibility so it can type for you.",
                       "doc.on.clipboard", std::nullopt, 5);
            return;
        }
        paste(text, raw, target, startedAt);
    };
    if (d_.secureInput)
        d_.secureInput(go);
    else
        go(false);
}

// Saves the clipboard, writes the text, sends the paste chord and puts the saved contents back.
// The later steps run from timers and share `p`. Those timers use `this` without an alive test
// because later() work is cancelled with the controller.
void Dictation::paste(const std::string& text, const std::string& raw, std::optional<Target> target,
                      double startedAt) {
    const auto n = Polish::words(text).size();
    // Only a request: the send step below keeps checking whether the target has arrived.
    if (target && d_.inFront && !d_.inFront(*target) && d_.activate) d_.activate(*target);

    struct Paste {
        platform::PasteboardSnapshot saved;
        // The change count right after our write; another value later means that something else
        // was copied.
        std::int64_t change = 0;
        bool fetched = false;
        bool sent = false;
        bool restored = false;
        double sentAt = 0;
        double wroteAt = 0;
    };
    auto p = std::make_shared<Paste>();
    platform::Pasteboard& board = Clipboard::pasteboard();
    p->saved = board.snapshot(snapshotLimit);

    // Called from the fetch callback and from two timers; the first call decides. The flag is set
    // before the ownership test, so a call that leaves a newer copy alone also ends the matter.
    auto restore = [this, p] {
        if (p->restored) return;
        p->restored = true;
        platform::Pasteboard& b = Clipboard::pasteboard();
        // A copy the user made since our write stays.
        if (b.changeCount() != p->change || !b.ownedByUs()) return;
        b.restore(p->saved);
        Clipboard::markOwnWrite();
    };
    board.writeMarkedText(text, pasteMarkers(), [this, alive = alive_, p, restore] {
        if (!*alive || p->fetched) return;
        p->fetched = true;
        // Fetched after the usual wait: put the clipboard back once this read is answered.
        if (p->sent && d_.scheduler.monotonic() - p->sentAt >= restoreDelay) later(0, restore);
    });
    Clipboard::markOwnWrite();
    // Read after the write: an earlier count would make restore mistake our own text for a user's
    // copy.
    p->change = board.changeCount();
    p->wroteAt = d_.scheduler.monotonic();

    // Sends the chord once the target is in front, or once the wait for it is over.
    auto send = std::make_shared<std::function<void()>>();
    *send = [this, p, target, restore, weakSend = std::weak_ptr<std::function<void()>>(send)] {
        // Looks come about every 0.05 s from the write, so by the one near 0.50 s the chord goes
        // out even if the target is not in front. The tiny allowance keeps rounding from adding
        // another look.
        const bool waited = d_.scheduler.monotonic() - p->wroteAt >= frontWait - 1e-9;
        if (target && d_.inFront && !d_.inFront(*target) && !waited) {
            // The closure holds itself only weakly, since a strong copy would keep it alive
            // forever; the pending timer owns it between looks.
            if (auto again = weakSend.lock()) later(pasteDelay, [again] { (*again)(); });
            return;
        }
        p->sent = true;
        p->sentAt = d_.scheduler.monotonic();
        d_.keys.send("cmd+v");
        // With the chord at 10.0 s, a fetch at 10.2 is followed by the restore at 10.5. A fetch at
        // 11.3 finds this timer already spent and restores from the write's callback. With no
        // fetch, the last timer restores at 12.0.
        later(restoreDelay, [p, restore] {
            if (p->fetched) restore();
        });
        later(restoreLatest, restore);
    };
    // The chain holds itself until the chord is sent.
    later(pasteDelay, [send] { (*send)(); });

    // Includes any cloud and polish time, and drops the fraction: 4.9 s shows as 4.
    const int seconds = int(d_.scheduler.monotonic() - startedAt);
    d_.hub.flare(HaloKind::calm);
    // The alert's buttons capture these instead of `this`, so they still work if the controller
    // goes first; the hub and keys must outlive the alert.
    Hub* hub = &d_.hub;
    services::Keys* keys = &d_.keys;
    auto frontKind = d_.frontKind;
    d_.hub.show(IslandAlert("waveform", d_.hub.accent(),
                            std::to_string(n) + " words · " + std::to_string(seconds) + "s",
                            base::text::graphemePrefix(text, 90),
                            {AlertAction("Undo",
                                         [hub, keys, frontKind] {
                                             // In a terminal the undo chord would stop the running program.
                                             if (!frontKind || frontKind() != platform::AppKind::terminal)
                                                 keys->send("cmd+z");
                                             hub->dismissAlert();
                                         }),
                             AlertAction("Copy raw",
                                         [hub, raw] {
                                             Clipboard::copy(raw);
                                             hub->dismissAlert();
                                         })},
                            2.6));
    if (d_.watchForFixes) d_.watchForFixes(text);
}

} // namespace dictation
