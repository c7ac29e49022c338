/*
 * Runs one timer as a small state machine over mode_, endsAt_ and pausedLeft_. start() fills them,
 * tick() compares the clock with endsAt_, and both ways out, end() by hand and complete() by time,
 * go through stop(), which clears them. Changes of that state are followed by updateGlow() and
 * then changed(), so listeners read the new values. App activations arrive separately through the
 * handler set by observe() and are ignored unless a focus is running unpaused. Alert buttons call
 * back into the same methods.
 */
#include "companion/Focus.h"

#include "base/IcuText.h"
#include "base/Text.h"
#include "island/Hub.h"
#include "shell/Fmt.h"
#include "shell/style/Look.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace companion {

namespace {

double secondsBetween(base::WallTime from, base::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

// The cast drops whatever is finer than the clock's own tick.
base::WallTime plusSeconds(base::WallTime t, double seconds) {
    return t + std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

// lap_ is built from d_, so d_ must stay declared before it in the class.
Focus::Focus(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)), lap_(d_.scheduler) {
    doneToday_ = static_cast<int>(
        d_.defaults.integer(todayKey(d_.scheduler.now(), d_.timeZone, d_.locale)).value_or(0));
}

Focus::~Focus() = default;

std::string Focus::todayKey(base::WallTime now, const std::string& timeZone, const std::string& locale) {
    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    // The calendar follows the locale, as the user's own date formatter does.
    icu::SimpleDateFormat format(icu::UnicodeString("yyyy-MM-dd", -1, US_INV), loc, status);
    // Without a formatter the key is the bare prefix, with no date in it.
    if (U_FAILURE(status)) return "tulo.focus.";
    // The formatter takes ownership of the zone object, so it is not deleted here.
    if (!timeZone.empty())
        format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    // ICU's UDate counts milliseconds since the epoch.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(static_cast<UDate>(ms), text);
    return "tulo.focus." + base::icutext::toUtf8(text);
}

std::string Focus::shownName(const std::string& name) {
    // Another program's text: control characters and line breaks become spaces.
    std::u32string chars = base::text::toUtf32(base::text::sanitizeUtf8(name));
    for (char32_t& c : chars)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) c = U' ';
    // Trimming comes after the replacement, so line breaks at either end, now spaces, go too and
    // don't count towards the limit.
    std::string line =
        base::text::trim(base::text::fromUtf32(chars), base::text::Space::whitespaceAndNewlines);
    if (!base::text::graphemesExceed(line, nameLimit)) return line;
    // One place is kept for the ellipsis: a name of 41 characters becomes 39 plus "…", 40 in all.
    // Cutting by grapheme keeps an accented letter or a joined emoji whole.
    return base::text::graphemePrefix(line, nameLimit - 1) + "…";
}

// The frozen value must be looked at first: endsAt_ keeps its old time during a pause and no
// longer tells when the period ends.
double Focus::left() const {
    if (pausedLeft_) return *pausedLeft_;
    if (!endsAt_) return 0;
    return std::max(0.0, secondsBetween(d_.scheduler.now(), *endsAt_));
}

// A 25-minute period has length_ 1500, so 300 seconds left give 0.2. Before the first start
// length_ is 0, and the check avoids dividing by it.
double Focus::remainingFraction() const {
    return length_ > 0 ? left() / length_ : 0;
}

// Called by the first start() and not again, since observing_ stays set. The handler remains in
// place between periods; activated() does the filtering.
void Focus::observe() {
    observing_ = true;
    d_.activations.setHandler([this](const std::string& name, std::int64_t pid) { activated(name, pid); });
}

// Also replaces a period that is still running, without passing through stop(): the pause, the
// catch count and any allowance are reset here.
void Focus::start(int minutes, bool rest) {
    if (!observing_) observe();
    mode_ = rest ? Mode::rest : Mode::focus;
    length_ = double(minutes) * 60;
    endsAt_ = plusSeconds(d_.scheduler.now(), length_);
    pausedLeft_.reset();
    caught_ = 0;
    allowUntil_.reset();
    d_.hub.feel(Mood::happy);
    // Must follow the assignments above, because it reads running() and the glow may read the new
    // fraction at once.
    updateGlow();
    emit changed();
    if (rest) return;
    d_.hub.show(IslandAlert("scope", d_.hub.accent(), "Focus " + std::to_string(minutes) + "m started",
                            "Stop or pause it any time from the island, or ⌃⌥F to pause.",
                            {AlertAction("Stop",
                                         [this] {
                                             end();
                                             d_.hub.dismissAlert();
                                         }),
                             AlertAction("Pause",
                                         [this] {
                                             togglePause();
                                             d_.hub.dismissAlert();
                                         })},
                            4));
}

void Focus::end() {
    if (!running()) return;
    // Read before stop(), which sets the mode to idle.
    const bool wasBreak = isBreak();
    stop();
    d_.hub.say(wasBreak ? "Break ended" : "Focus stopped",
               caught_ >= 1 ? "Caught you " + std::to_string(caught_) + "× this time." : std::string(),
               "stop.circle.fill", d_.hub.accent(), 2.5);
}

// Pausing stores the seconds left; resuming counts them from the present moment. With 600 seconds
// left at 10:00 and a resume at 10:20, the new end is 10:30.
void Focus::togglePause() {
    if (!pausedLeft_) {
        pausedLeft_ = left();
    } else {
        endsAt_ = plusSeconds(d_.scheduler.now(), *pausedLeft_);
        pausedLeft_.reset();
    }
    updateGlow();
    emit changed();
}

// Leaves length_ and caught_ alone, because end() and complete() still read them for their
// messages; start() sets them anew.
void Focus::stop() {
    mode_ = Mode::idle;
    endsAt_.reset();
    pausedLeft_.reset();
    updateGlow();
    emit changed();
}

// Depends on the setting as well as the timer, so it has to be called again when either changes. A
// paused period still counts as running and keeps its glow.
void Focus::updateGlow() {
    if (running() && d_.hub.config().edgeGlow)
        d_.glow.show();
    else
        d_.glow.hide();
}

void Focus::tick(base::WallTime now) {
    // The pause check matters: the old endsAt_ may pass during a pause and would otherwise
    // complete the period.
    if (!running() || paused() || !endsAt_) return;
    if (now >= *endsAt_) return complete(now);
    // What is left changed: the glow and the views read it again.
    emit changed();
}

void Focus::complete(base::WallTime now) {
    // Kept because stop() clears the mode, and the rest of the method depends on which kind of
    // period ran.
    const Mode ran = mode_;
    stop();
    const int again = static_cast<int>(d_.hub.config().focusMinutes);
    // A finished break adds nothing to the day's count and sends no note to the crew; it just
    // offers the next focus, as long as the current setting says.
    if (ran == Mode::rest) {
        d_.hub.show(IslandAlert("scope", d_.hub.accent(), "Break's over", "",
                                {AlertAction("Focus " + std::to_string(again) + "m", true,
                                             [this, again] { start(again, false); })},
                                10, {}, {}, {}, std::string("Hero")));
        return;
    }
    // The count is the completion day's own: a new day starts again from what it holds.
    const std::string key = todayKey(now, d_.timeZone, d_.locale);
    // Counts up from the stored value and not from doneToday_, which may still hold yesterday's: 5
    // in memory and nothing under the new key gives 1.
    doneToday_ = static_cast<int>(d_.defaults.integer(key).value_or(0)) + 1;
    d_.defaults.setInteger(key, doneToday_);
    // stop() already emitted this, but before doneToday_ changed, so the new count needs its own
    // signal.
    emit changed();

    const int minutes = static_cast<int>(length_ / 60);
    d_.crew.focusFinished(minutes);
    // The minutes are copied into the callback, since a new period may have changed length_ by the
    // time the delay is over.
    if (minutes >= lapMinutes) lap_.start(lapDelay, [this, minutes] { d_.visits.victoryLap(minutes); });
    d_.hub.feel(Mood::happy, 4);

    // Three completed periods and two catches read "3 today · caught you 2×. Take 5 minutes."
    std::string detail = std::to_string(doneToday_) + " today";
    if (caught_ >= 1) detail += " · caught you " + std::to_string(caught_) + "×";
    detail += ". Take " + std::to_string(breakMinutes) + " minutes.";
    d_.hub.show(IslandAlert("checkmark.seal.fill", Look::green(), "Focus done", detail,
                            {AlertAction("Again", [this, again] { start(again, false); }),
                             AlertAction("Break " + std::to_string(breakMinutes) + "m", true,
                                         [this] { start(breakMinutes, true); })},
                            12, {}, {}, {}, std::string("Glass")));
}

// Counts from now and overwrites an earlier allowance, even a longer one. It covers every
// blocklisted app until it runs out or a new period starts.
void Focus::allow(int minutes) {
    allowUntil_ = plusSeconds(d_.scheduler.now(), double(minutes) * 60);
    d_.hub.dismissAlert();
}

void Focus::activated(const std::string& name, std::int64_t pid) {
    const base::WallTime now = d_.scheduler.now();
    // At the exact moment the allowance ends, catching resumes, since the comparison is strict.
    if (mode_ != Mode::focus || paused() || name.empty() || (allowUntil_ && *allowUntil_ > now)) return;
    const std::vector<std::string>& list = d_.hub.config().blocklist;
    // The entries are trimmed and lower-cased once per settings change, not per activation.
    if (list != blockSource_) {
        blockSource_ = list;
        blockLowered_.clear();
        for (const std::string& raw : list) {
            std::string entry =
                base::text::lower(base::text::trim(raw, base::text::Space::whitespaceAndNewlines));
            // An empty entry is dropped because find() locates an empty string in every name, so
            // one blank line in the list would catch every app.
            if (!entry.empty()) blockLowered_.push_back(std::move(entry));
        }
    }
    const std::string lowered = base::text::lower(name);
    // An entry matches anywhere in the name, whatever the case: "chat" catches "Team Chat".
    const bool match = std::any_of(blockLowered_.begin(), blockLowered_.end(), [&](const std::string& entry) {
        return lowered.find(entry) != std::string::npos;
    });
    if (!match) return;
    // Counts each matching activation, so coming back to the same app counts again.
    ++caught_;
    emit changed();
    d_.hub.feel(Mood::surprised, 3);
    d_.hub.show(IslandAlert("hand.raised.fill", d_.hub.accent(),
                            shownName(name) + "? " + Fmt::span(left()) + " of focus left",
                            "You asked me to catch this.",
                            {AlertAction("5 more min",
                                         [this] {
                                             allowUntil_ = plusSeconds(d_.scheduler.now(), allowSeconds);
                                             d_.hub.dismissAlert();
                                         }),
                             AlertAction("Back to work", true,
                                         [this, pid] {
                                             // An unknown process, pid 0, has no windows to look
                                             // up, so the button then just closes the alert.
                                             if (pid > 0) d_.activations.hide(pid);
                                             d_.hub.dismissAlert();
                                         })},
                            8, {}, {}, {}, std::string("Funk")));
}

// An idle timer has no item. The item's callbacks hold a plain pointer to this object and must not
// be called after it is destroyed.
std::optional<LiveItem> Focus::live() const {
    if (!running()) return std::nullopt;
    const bool rest = isBreak();
    // Reading the item changes nothing; its buttons act on the timer that made it.
    Focus* self = const_cast<Focus*>(this);
    // The break is tested before the pause, so a paused break keeps its cup. The progress value
    // grows as time passes: 0.2 remaining is given as 0.8.
    return LiveItem(
        "focus",
        rest       ? "cup.and.saucer.fill"
        : paused() ? "pause.fill"
                   : "scope",
        rest ? Look::green() : d_.hub.accent(), Fmt::clock(left()), "", 1 - remainingFraction(), false,
        LivePriority::focus, [self] { self->togglePause(); }, [self] { self->end(); });
}

} // namespace companion
