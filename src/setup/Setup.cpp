/*
 * Keeps a map of permission states in step with what the probe reports, and decides what a request
 * for each permission does. The probe looks at the desktop, refresh() turns its answers and the
 * stored flags into a new map, and signals go out only for what changed. allow() sends requests
 * whose callbacks look and refresh again, while openSettings() serves permissions already refused.
 * show() starts a timer that repeats the look, and tick() ends it once the window is no longer
 * visible.
 */
#include "setup/Setup.h"

#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "island/Hub.h"
#include "island/services/AutomationServices.h"

namespace setup {

Setup::Setup(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

Setup::~Setup() {
    // The timer's callback holds a pointer to this object, so it must not fire after it.
    if (timer_ != 0) d_.scheduler.cancel(timer_);
}

State Setup::state(Perm perm) const {
    auto it = states_.find(perm);
    return it == states_.end() ? State::missing : it->second;
}

bool Setup::timerRunning() const {
    return timer_ != 0 && d_.scheduler.pending(timer_);
}

// A flag that was never written reads as false, the same as not asked yet.
bool Setup::flag(const char* key) const {
    return d_.defaults.boolean(key).value_or(false);
}

void Setup::setFlag(const char* key, bool on) {
    d_.defaults.setBoolean(key, on);
}

void Setup::refresh() {
    platform::PermissionProbe& p = d_.probe;
    States next;
    next[Perm::accessibility] = stateOf(p.accessibility());
    const bool screen = p.screenCapture();
    next[Perm::screen] = screen ? State::allowed : State::missing;
    // Published before the states, as the note sits above the footer that follows them.
    const bool reopen = !screen && flag(askedScreenKey) && flag(screenFlippedKey);
    if (reopen != needsReopen_) {
        needsReopen_ = reopen;
        emit needsReopenChanged();
    }
    next[Perm::mic] = stateOf(p.microphone());
    next[Perm::speech] = stateOf(p.speech());
    std::vector<std::int32_t> codes;
    for (const std::string& id : runningTargets(p.runningApps()))
        codes.push_back(p.automation(id));
    next[Perm::apps] = appsState(codes, flag(askedAppsKey));
    // The folders are not tried before the user was asked, so until then the row is missing and
    // not denied.
    next[Perm::folders] =
        flag(askedFoldersKey) ? (p.foldersReadable() ? State::allowed : State::denied) : State::missing;

    // A how-to line goes once its permission no longer needs the user.
    if (howToFor_) {
        const State s = next[*howToFor_];
        if (s == State::allowed || s == State::later) setHowTo({});
    }
    // The timer comes here every second, so an unchanged map must not emit.
    if (next == states_ && !states_.empty()) return;
    states_ = std::move(next);
    emit statesChanged();
}

void Setup::showIfNeeded() {
    d_.probe.look([this] {
        refresh();
        if (!flag(doneKey) && !allDone()) show();
    });
}

void Setup::show() {
    // The first window shows what the desktop says, never placeholders.
    if (!d_.probe.ready()) {
        d_.probe.look([this] {
            if (d_.probe.ready()) show();
        });
        return;
    }
    refresh();
    if (!window_ && d_.makeWindow) window_ = d_.makeWindow(*this);
    if (window_) window_->present();
    d_.probe.watch(true);
    // A second show() while the timer runs would otherwise leave two of them going.
    if (timer_ != 0) d_.scheduler.cancel(timer_);
    timer_ = d_.scheduler.every(refreshEvery, [this] { tick(); });
}

// The window may be closed without this object being told, so the first tick that finds it hidden
// stops the timer and the probe's watching.
void Setup::tick() {
    if (window_ && window_->visible()) {
        d_.probe.look([this] { refresh(); });
        return;
    }
    stopTimer();
}

void Setup::stopTimer() {
    if (timer_ != 0) d_.scheduler.cancel(timer_);
    timer_ = 0;
    d_.probe.watch(false);
}

void Setup::askAccessibility() {
    d_.probe.requestAccessibility([this](bool trusted) {
        if (!trusted) openSettings(Perm::accessibility);
        d_.probe.look([this] { refresh(); });
    });
}

void Setup::allow(Perm perm) {
    // refresh() only reads what the last look found, so an answer to a request needs a new look
    // first.
    auto lookAgain = [this] { d_.probe.look([this] { refresh(); }); };
    switch (perm) {
    case Perm::accessibility:
        askAccessibility();
        break;
    case Perm::screen:
        // The first press asks; every later one goes to the settings.
        if (flag(askedScreenKey)) {
            // Set again because reopen() clears it; the offer to reopen returns after a visit to
            // the settings.
            setFlag(screenFlippedKey, true);
            openSettings(Perm::screen);
        } else {
            // Both flags are set ahead of the refresh at the end, which then offers to reopen if
            // capture is still missing.
            setFlag(askedScreenKey, true);
            setFlag(screenFlippedKey, true);
            d_.probe.requestScreenCapture();
        }
        break;
    case Perm::mic:
        if (state(Perm::mic) == State::denied)
            openSettings(Perm::mic);
        else
            d_.probe.requestMicrophone(lookAgain);
        break;
    case Perm::speech:
        if (state(Perm::speech) == State::denied)
            openSettings(Perm::speech);
        else
            d_.probe.requestSpeech(lookAgain);
        break;
    case Perm::apps:
        if (state(Perm::apps) == State::denied) {
            openSettings(Perm::apps);
        } else {
            setFlag(askedAppsKey, true);
            d_.probe.requestAutomation(runningTargets(d_.probe.runningApps()), lookAgain);
        }
        break;
    case Perm::folders:
        if (state(Perm::folders) == State::denied) {
            openSettings(Perm::folders);
        } else {
            // From here on refresh() reports unreadable folders as denied, so a further press
            // leads to the settings.
            setFlag(askedFoldersKey, true);
            d_.probe.listFolders(lookAgain);
        }
        break;
    }
    refresh();
}

// Asks only for what is missing and leaves refused permissions alone. With microphone and
// accessibility missing and speech denied, one press requests the first two and opens no settings
// for speech.
void Setup::allowAll() {
    for (Perm p : allPerms) {
        const bool askable = p == Perm::mic || p == Perm::speech || p == Perm::apps || p == Perm::folders;
        if (askable && state(p) == State::missing) allow(p);
    }
    // Never both prompts in one press: accessibility first, the screen on a later press.
    if (state(Perm::accessibility) == State::missing) {
        askAccessibility();
        refresh();
        return;
    }
    if (state(Perm::screen) == State::missing) allow(Perm::screen);
}

void Setup::finish() {
    // This flag keeps showIfNeeded() from opening the window again; show() ignores it.
    setFlag(doneKey, true);
    if (window_) window_->close();
    stopTimer();
    setHowTo({});
    d_.context.refreshTrust();
    d_.hub.feel(Mood::happy, 3);
    d_.hub.flare(HaloKind::spectrum);
}

void Setup::reopen() {
    // Cleared before the relaunch, so the next run does not offer to reopen at once if capture is
    // still missing.
    setFlag(screenFlippedKey, false);
    if (d_.relaunch) d_.relaunch();
}

// Tries the commands in order until one starts. A program must resolve to an absolute path, which
// replaces the bare name: {"foo", "x"} becomes {"/usr/bin/foo", "x"}. When none starts, the how-to
// line is shown instead; a permission without such a line changes nothing.
void Setup::openSettings(Perm perm) {
    for (const std::vector<std::string>& page : settingsPages(perm)) {
        const std::optional<std::string> program =
            d_.findProgram ? d_.findProgram(page.front()) : std::nullopt;
        if (!program || program->empty() || program->front() != '/') continue;
        std::vector<std::string> argv = page;
        argv.front() = *program;
        if (d_.start && d_.start(argv)) return;
    }
    const std::string_view line = setup::howTo(perm);
    if (line.empty()) return;
    // Remembered so that refresh() can take the line away once this permission is allowed or put
    // off.
    howToFor_ = perm;
    setHowTo(std::string(line));
}

void Setup::setHowTo(std::string line) {
    // Comes before the comparison, so the permission is forgotten even when the line was already
    // empty.
    if (line.empty()) howToFor_.reset();
    if (line == howTo_) return;
    howTo_ = std::move(line);
    emit howToChanged();
}

} // namespace setup
