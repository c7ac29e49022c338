/*
 * Turns calls from the rest of the app, timers and QML into state changes with signals. A typical
 * change records an animation hint, writes the field, emits its signal and, where the island's
 * size may differ, asks for a refit. Alerts go through show, which either presents one or queues
 * it; dismissing one starts a short pause that brings on the next. Phase, alert and the time since
 * the last flare together decide how the halo looks. Every delay runs on the injected scheduler,
 * and the hub must be attached to the engine before the tick starts driving it.
 */
#include "island/Hub.h"

#include "base/Defaults.h"
#include "island/Engine.h"
#include "island/services/Neighbours.h"
#include "platform/Haptics.h"
#include "platform/Sounds.h"
#include "shell/ConfigStore.h"
#include "shell/style/Accent.h"
#include "shell/style/Spectrum.h"

#include <QVariantMap>
#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <string_view>

namespace {

// Not owned: setShared stores the pointer and the hub's own destructor clears it.
Hub* sharedHub = nullptr;

// Every published property that carries an animation hint, by name.
constexpr std::array<std::string_view, 21> published{
    "config",   "phase",    "tab",         "alert",         "liveIndex",    "tick",    "mood",
    "hovering", "geometry", "recipeHover", "recipesByHold", "dropTargeted", "fitting", "sheet",
    "lensText", "lensBusy", "trayFilter",  "flareAt",       "flareKind",    "ignite",  "igniting",
};

// A linear search over the 21 names. The position doubles as the index into animations_, and an
// unknown name gives published.size(), which callers must test before indexing.
std::size_t indexOf(std::string_view property) {
    for (std::size_t i = 0; i < published.size(); ++i)
        if (published[i] == property) return i;
    return published.size();
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Cuts the time down to whole milliseconds. A flareAt_ that was never set has zero time since the
// epoch, so QML sees the start of 1970.
QDateTime toQDateTime(base::WallTime t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// The callbacks cannot cross into QML, so tap and stop are reduced to flags saying whether they
// exist. A missing progress becomes a null value, which keeps it apart from a progress of 0.
QVariantMap liveMap(const LiveItem& item) {
    QVariantMap m;
    m[QStringLiteral("id")] = qs(item.id);
    m[QStringLiteral("symbol")] = qs(item.symbol);
    m[QStringLiteral("tint")] = toQColor(item.tint);
    m[QStringLiteral("text")] = qs(item.text);
    m[QStringLiteral("detail")] = qs(item.detail);
    m[QStringLiteral("progress")] = item.progress ? QVariant(*item.progress) : QVariant();
    m[QStringLiteral("pulse")] = item.pulse;
    m[QStringLiteral("priority")] = item.priority;
    m[QStringLiteral("tappable")] = static_cast<bool>(item.tap);
    m[QStringLiteral("stoppable")] = static_cast<bool>(item.stop);
    return m;
}

} // namespace

Hub::Hub(Deps deps, QObject* parent)
    : QObject(parent), scheduler_(deps.scheduler), defaults_(deps.defaults), engine_(deps.engine),
      neighbours_(deps.neighbours), sounds_(deps.sounds), haptics_(deps.haptics),
      geometrySource_(std::move(deps.geometry)), animations_(published.size()) {
    // The timers need the scheduler before anything can start them, so they are bound ahead of all
    // other work.
    for (base::Timer* t :
         {&alertWork_, &pauseWork_, &openWork_, &closeWork_, &moodWork_, &holdWork_, &dropEndWork_, &timer_})
        t->bind(scheduler_);
    // Two clocks: tick_ is wall time for display, while lastInteraction_ is monotonic, so setting
    // the system clock cannot make the panel look idle.
    tick_ = scheduler_.now();
    lastInteraction_ = scheduler_.monotonic();

    // The order matters: the accent and the geometry are both read from the loaded settings. An
    // empty geometry source leaves the default geometry in place.
    config_ = ConfigStore::load(defaults_);
    Accent::setColor(Color::hex(config_.accent));
    if (geometrySource_) geometry_ = geometrySource_(config_.placement);
    engine_.attach(*this);
    // Started last, because everySecond calls into the engine and reads state set up above.
    timer_.startRepeating(1.0, [this] { everySecond(); });
}

Hub::~Hub() {
    // These tasks capture this hub, so any still pending must be cancelled before it goes.
    for (auto id : laterWork_)
        scheduler_.cancel(id);
    // Only the shared hub clears the pointer; destroying another hub leaves it alone.
    if (sharedHub == this) sharedHub = nullptr;
}

Hub& Hub::shared() {
    // setShared must have run before the first call.
    assert(sharedHub != nullptr);
    return *sharedHub;
}

void Hub::setShared(Hub* hub) {
    sharedHub = hub;
}

const Color& Hub::accent() const {
    return Accent::color();
}

// An unknown name, such as restingMood, which is published without a hint, gives no animation
// instead of failing.
AnimationHint Hub::animation(std::string_view property) const {
    const std::size_t i = indexOf(property);
    return i < animations_.size() ? animations_[i] : AnimationHint::none();
}

AnimationHint Hub::animationOf(const QString& property) const {
    return animation(property.toStdString());
}

// Call this before emitting the property's change signal, so bindings that re-read the hint find
// the new one. The name must be in the published list.
void Hub::hint(std::string_view property, AnimationHint how) {
    const std::size_t i = indexOf(property);
    assert(i < animations_.size());
    animations_[i] = how;
    ++hints_;
    emit hintsChanged();
}

void Hub::layout() {
    if (onLayout) onLayout();
}

void Hub::later(double seconds, base::Scheduler::Task task) {
    // Drops the ids of tasks that have already run or been cancelled, so the list stays as short
    // as the work still pending.
    std::erase_if(laterWork_, [this](auto id) { return !scheduler_.pending(id); });
    laterWork_.push_back(scheduler_.after(seconds, std::move(task)));
}

double Hub::secondsSince(base::WallTime t) const {
    return std::chrono::duration<double>(scheduler_.now() - t).count();
}

// ---- settings ----

void Hub::apply(const TuloConfig& config) {
    // The accent first, so views redrawing for the new record already tint with it.
    Accent::setColor(Color::hex(config.accent));
    // The new record is stored and announced before it is saved, and the engine hears last, once
    // config_ and geometry_ both hold the new values.
    hint("config", AnimationHint::none());
    config_ = config;
    emit configChanged();
    emit haloChanged();
    ConfigStore::save(defaults_, config_);
    refreshGeometry();
    engine_.configChanged();
}

void Hub::update(const std::function<void(TuloConfig&)>& change) {
    // The change edits a copy, so config_ keeps its old value until apply has set the accent and
    // the hint. An empty function still leads to a full apply.
    TuloConfig copy = config_;
    if (change) change(copy);
    apply(copy);
}

void Hub::refreshGeometry() {
    if (geometrySource_) geometry_ = geometrySource_(config_.placement);
    hint("geometry", AnimationHint::none());
    emit geometryChanged();
    layout();
}

// ---- the tick ----

void Hub::everySecond() {
    // The new time is published before the engine works on it; the live items and the halo are
    // announced afterwards, so bindings read what the engine's tick left behind.
    tick_ = scheduler_.now();
    hint("tick", AnimationHint::none());
    emit tickChanged();
    engine_.tick(tick_);
    emit livesChanged();
    emit haloChanged();
    // The buddy's energy has just been counted: the eyes rest as it feels.
    const Mood resting = neighbours_.buddy.restingMood().value_or(Mood::calm);
    if (resting != restingMood_) {
        restingMood_ = resting;
        emit restingMoodChanged();
    }

    // Only a panel opened by tap closes here, and only after more than 12 quiet seconds. A pointer
    // over it, a capture sheet or a running text reading keeps it open.
    const bool idle = scheduler_.monotonic() - lastInteraction_ > idleSeconds;
    if (phase_ == Phase::open && openedByTap_ && !hovering_ && sheet_.empty() && !lensBusy_ && idle)
        collapse();
}

// ---- phases ----

void Hub::setPhase(Phase phase, bool bringWaiting) {
    // Setting the same phase again does nothing at all: no signal, no refit and no start for
    // waiting alerts.
    if (phase == phase_) return;
    hint("phase", AnimationHint::spring());
    phase_ = phase;
    emit phaseChanged();
    emit haloChanged();
    layout();
    // Back to compact with nothing on screen: alerts that waited (behind listening, say) come on.
    if (bringWaiting && phase_ == Phase::compact && !alert_ && !queue_.empty() && !pauseWork_.active())
        startPause();
}

void Hub::open(bool byTap, std::optional<Tab> tab) {
    openWork_.cancel();
    closeWork_.cancel();
    // Worked out before the phase changes. A panel opened by tap stays so when open is called
    // again without a tap, but a flag left over from any other phase does not count.
    openedByTap_ = byTap || (openedByTap_ && phase_ == Phase::open);
    lastInteraction_ = scheduler_.monotonic();
    if (tab && *tab != tab_) {
        hint("tab", AnimationHint::spring());
        tab_ = *tab;
        emit tabChanged();
    }
    setPhase(Phase::open);
}

void Hub::collapse() {
    // Listening cannot be collapsed while dictation is still active; setListening(false) is the
    // way out.
    if (phase_ == Phase::listen && neighbours_.dictation.active()) return;
    openWork_.cancel();
    closeWork_.cancel();
    openedByTap_ = false;
    if (recipesByHold_) {
        hint("recipesByHold", AnimationHint::none());
        recipesByHold_ = false;
        emit recipesByHoldChanged();
    }
    if (recipeHover_) {
        hint("recipeHover", AnimationHint::none());
        recipeHover_.reset();
        emit recipeHoverChanged();
    }
    // The sheet is cleared only when leaving the open panel; collapsing from another phase keeps
    // it.
    if (phase_ == Phase::open && !sheet_.empty()) setSheet({});
    setLensText(std::nullopt);
    setPhase(Phase::compact);
}

// Any phase other than compact counts as open here, so a toggle also closes the recipe strip.
void Hub::toggle() {
    if (phase_ != Phase::compact)
        collapse();
    else
        open(true);
}

void Hub::touched() {
    lastInteraction_ = scheduler_.monotonic();
}

void Hub::captured(const std::vector<std::string>& ids) {
    // The pending end of the drop is cancelled first, so it cannot fire into the panel opened
    // below. The sheet is filled before opening, so the tray has its contents when it appears.
    dropEndWork_.cancel();
    setDropTargeted(false);
    setLensText(std::nullopt);
    setSheet(ids);
    flare(HaloKind::calm);
    feel(Mood::happy, 1.5);
    open(true, Tab::tray);
}

// ---- directly written state ----

void Hub::setTab(Tab tab) {
    if (tab == tab_) return;
    // A direct choice switches without animation, unlike open, which springs to the tab.
    hint("tab", AnimationHint::none());
    tab_ = tab;
    emit tabChanged();
}

void Hub::setTabValue(int tab) {
    // QML passes a plain int, so values outside the list of tabs are ignored before the cast.
    if (tab >= 0 && tab < static_cast<int>(Tabs::allCases.size())) setTab(static_cast<Tab>(tab));
}

void Hub::setSheet(std::vector<std::string> ids) {
    hint("sheet", AnimationHint::none());
    sheet_ = std::move(ids);
    emit sheetChanged();
}

void Hub::setLensText(std::optional<std::string> text) {
    if (text == lensText_) return;
    hint("lensText", AnimationHint::none());
    lensText_ = std::move(text);
    emit lensTextChanged();
}

void Hub::setLensBusy(bool busy) {
    if (busy == lensBusy_) return;
    hint("lensBusy", AnimationHint::none());
    lensBusy_ = busy;
    emit lensBusyChanged();
}

void Hub::setTrayFilter(std::optional<std::string> deskId) {
    if (deskId == trayFilter_) return;
    hint("trayFilter", AnimationHint::none());
    trayFilter_ = std::move(deskId);
    emit trayFilterChanged();
}

void Hub::setDropTargeted(bool targeted) {
    if (targeted == dropTargeted_) return;
    hint("dropTargeted", AnimationHint::none());
    dropTargeted_ = targeted;
    emit dropTargetedChanged();
    // Both haloAwake and haloLevel read this flag, so the halo is announced along with it.
    emit haloChanged();
}

void Hub::setFitting(bool fitting) {
    if (fitting == fitting_) return;
    hint("fitting", AnimationHint::none());
    fitting_ = fitting;
    emit fittingChanged();
    emit haloChanged();
}

// ---- live items ----

LiveList Hub::lives() const {
    LiveList list = engine_.lives();
    list.sortByPriority();
    return list;
}

std::optional<LiveItem> Hub::currentLive() const {
    LiveList list = lives();
    if (list.empty()) return std::nullopt;
    // liveIndex_ is not corrected when items disappear, so it is clamped here: index 3 with two
    // items left picks item 1, the last.
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(liveIndex_), list.size() - 1);
    return list.take(i);
}

void Hub::flipLive(int step) {
    const int n = static_cast<int>(lives().size());
    if (n < 2) return;
    hint("liveIndex", AnimationHint::spring());
    // The second addition keeps the result from going negative, as % in C++ keeps the sign.
    // Stepping by -1 from 0 among 3 items gives (-1 + 3) % 3 = 2, the last one.
    liveIndex_ = ((liveIndex_ + step) % n + n) % n;
    emit liveIndexChanged();
    emit livesChanged();
    haptics_.perform(platform::Haptic::alignment);
}

// ---- alerts ----

void Hub::show(IslandAlert alert) {
    // A drag owns the island: what is posted meanwhile is dropped.
    if (phase_ == Phase::drop) return;
    // While listening, while one is on screen, and during the pause between two alerts, wait in
    // line, so nothing shown in those moments is overwritten when the pause ends.
    if (phase_ == Phase::listen || alert_ || pauseWork_.active()) {
        enqueue(std::move(alert));
        return;
    }
    present(std::move(alert));
}

void Hub::enqueue(IslandAlert alert) {
    queue_.push_back(std::move(alert));
    if (queue_.size() <= queueLimit) return;
    // Alerts can come from outside (command-line notifications): keep the line short, giving up
    // first on the oldest that asks nothing of the user.
    auto plain =
        std::find_if(queue_.begin(), queue_.end(), [](const IslandAlert& a) { return a.actions.empty(); });
    // Runs when the 21st alert arrives. The search covers the newcomer too, so if all the others
    // carry actions, the new plain one is dropped; if every alert has actions, the oldest goes.
    queue_.erase(plain != queue_.end() ? plain : queue_.begin());
}

void Hub::say(const std::string& title, const std::string& detail, const std::string& symbol,
              std::optional<Color> tint, double seconds) {
    show(IslandAlert(symbol, tint ? *tint : Accent::color(), title, detail, {}, seconds));
}

void Hub::present(IslandAlert alert) {
    // The sound plays when the alert appears, not when it is queued.
    if (alert.sound) sounds_.play(*alert.sound);
    hint("alert", AnimationHint::spring());
    alert_ = std::move(alert);
    emit alertChanged();
    emit haloChanged();
    layout();
    scheduleAlertEnd();
}

void Hub::scheduleAlertEnd() {
    alertWork_.cancel();
    if (!alert_) return;
    const RecordId id = alert_->id;
    alertWork_.start(alert_->duration, [this, id] {
        // The id check keeps a timer from ending a different alert than the one it was started
        // for. An alert under the pointer stays up past its duration.
        if (alert_ && alert_->id == id && !hovering_) dismissAlert();
    });
}

void Hub::dismissAlert() {
    alertWork_.cancel();
    hint("alert", AnimationHint::spring());
    alert_.reset();
    emit alertChanged();
    emit haloChanged();
    layout();
    if (!queue_.empty() && !pauseWork_.active()) startPause();
}

void Hub::startPause() {
    // The alert leaves the queue now but is shown only after 0.35 seconds; meanwhile show sees the
    // active timer and queues newcomers behind it. The queue must not be empty here.
    pausing_ = std::move(queue_.front());
    queue_.pop_front();
    pauseWork_.start(alertPause, [this] { endPause(); });
}

void Hub::endPause() {
    if (!pausing_) return;
    IslandAlert next = std::move(*pausing_);
    pausing_.reset();
    // Something took the island meanwhile: the alert keeps its place at the head of the line.
    if (alert_ || phase_ == Phase::drop || phase_ == Phase::listen) {
        queue_.push_front(std::move(next));
        return;
    }
    present(std::move(next));
}

void Hub::runAlertAction(int index) {
    if (!alert_ || index < 0 || static_cast<std::size_t>(index) >= alert_->actions.size()) return;
    // A copy: the action may dismiss the alert it belongs to.
    Action run = alert_->actions[static_cast<std::size_t>(index)].run;
    if (run) run();
}

void Hub::removeAlertAtOnce() {
    if (!alert_) return;
    // Unlike dismissAlert, this starts no pause, so the next alert does not come on while
    // listening takes over.
    alertWork_.cancel();
    hint("alert", AnimationHint::none());
    alert_.reset();
    emit alertChanged();
    emit haloChanged();
}

// ---- moods, halo, listening, the sweep ----

void Hub::feel(Mood mood, double seconds) {
    // Ends the earlier mood's countdown, which would otherwise cut the new mood short.
    moodWork_.cancel();
    hint("mood", AnimationHint::none()); // the eyes animate their own change
    mood_ = mood;
    emit moodChanged();
    moodWork_.start(seconds, [this] {
        hint("mood", AnimationHint::none());
        mood_ = Mood::calm;
        emit moodChanged();
    });
}

void Hub::flare(HaloKind kind) {
    // The kind goes out before the time, so that when the flash begins the halo already has its
    // colours. The later refresh at 1.5 seconds falls just past the 1.4 second window.
    hint("flareKind", AnimationHint::none());
    flareKind_ = kind;
    emit flareKindChanged();
    hint("flareAt", AnimationHint::none());
    flareAt_ = scheduler_.now();
    emit flareAtChanged();
    emit haloChanged();
    layout();
    // By then the flash is over and the window may shrink back.
    later(1.5, [this] {
        emit haloChanged();
        layout();
    });
}

bool Hub::haloAwake() const {
    return phase_ != Phase::compact || alert_ || dropTargeted_ || igniting_ || fitting_ ||
           secondsSince(flareAt_) < flashWindow;
}

double Hub::haloLevel(base::WallTime at, double voice) const {
    double level = 0;
    switch (phase_) {
    case Phase::compact:
        level = fitting_ ? 0.9 : (alert_ ? 0.38 : 0.0);
        break;
    case Phase::open:
        level = 0.3;
        break;
    case Phase::recipes:
        level = 0.5;
        break;
    case Phase::drop:
        level = dropTargeted_ ? 1.0 : 0.62;
        break;
    case Phase::listen:
        level = 0.5 + 0.5 * voice;
        break;
    }
    // The flash fades in a straight line and only ever raises the level: 0.7 seconds after a flare
    // it gives 1 - 0.7 / 1.4 = 0.5, which beats the open panel's 0.3 but not a targeted drop's
    // 1.0.
    const double s = std::chrono::duration<double>(at - flareAt_).count();
    if (s < flashWindow) level = std::max(level, 1.0 - s / flashWindow);
    return std::min(level, 1.0);
}

double Hub::haloLevelNow() const {
    return haloLevel(scheduler_.now(), voiceLevel());
}

double Hub::voiceLevel() const {
    return neighbours_.dictation.voiceLevel();
}

const std::vector<Color>& Hub::haloColors() const {
    // Listening wins over a flash. A spectrum flare has no colours of its own and falls through to
    // the palette from the settings.
    if (phase_ == Phase::listen) return Spectrum::warm();
    if (secondsSince(flareAt_) < flashWindow) {
        if (flareKind_ == HaloKind::warm) return Spectrum::warm();
        if (flareKind_ == HaloKind::calm) return Spectrum::calm();
    }
    return Spectrum::named(config_.halo);
}

double Hub::haloSpeed() const {
    if (phase_ == Phase::listen) return 0.45;
    if (secondsSince(flareAt_) < flashWindow) return 0.6;
    if (phase_ == Phase::drop) return 0.3;
    return 0.07;
}

void Hub::setListening(bool on) {
    if (on) {
        openWork_.cancel();
        removeAlertAtOnce();
        setPhase(Phase::listen);
        return;
    }
    if (phase_ != Phase::listen) return;
    // Passing false stops setPhase from starting a pause, so the first waiting alert can be shown
    // at once below.
    setPhase(Phase::compact, false);
    // An alert already in its pause is first in line and comes on when the pause ends.
    if (!alert_ && !queue_.empty() && !pauseWork_.active()) {
        IslandAlert first = std::move(queue_.front());
        queue_.pop_front();
        present(std::move(first));
    }
}

void Hub::igniteNow() {
    hint("igniting", AnimationHint::none());
    igniting_ = true;
    emit ignitingChanged();
    emit haloChanged();
    layout();
    // Two changes in a row: the first jumps to 0 without animation, the second sweeps to 1 over
    // 1.25 seconds. With a single change there would be no starting point to sweep from.
    hint("ignite", AnimationHint::none());
    ignite_ = 0;
    emit igniteChanged();
    hint("ignite", AnimationHint::easeInOut(1.25));
    ignite_ = 1;
    emit igniteChanged();
    // The flare starts at 1.15 seconds, just before the sweep ends, and lasts until 2.55, so the
    // halo stays awake after igniting_ drops at 1.9.
    later(1.15, [this] { flare(HaloKind::spectrum); });
    later(1.9, [this] {
        hint("igniting", AnimationHint::easeOut(0.5));
        igniting_ = false;
        emit ignitingChanged();
        emit haloChanged();
        layout();
    });
}

// ---- QML faces ----

QVariant Hub::alertValue() const {
    if (!alert_) return {};
    QVariantMap m;
    m[QStringLiteral("symbol")] = qs(alert_->symbol);
    m[QStringLiteral("tint")] = toQColor(alert_->tint);
    m[QStringLiteral("title")] = qs(alert_->title);
    m[QStringLiteral("detail")] = qs(alert_->detail);
    QVariantList actions;
    // Only the title and the emphasis go to QML. The order must match the alert's list, because a
    // button is run by its index through runAlertAction.
    for (const auto& a : alert_->actions) {
        QVariantMap am;
        am[QStringLiteral("title")] = qs(a.title);
        am[QStringLiteral("primary")] = a.primary;
        actions.push_back(am);
    }
    m[QStringLiteral("actions")] = actions;
    m[QStringLiteral("duration")] = alert_->duration;
    m[QStringLiteral("swatch")] = alert_->swatch ? QVariant(toQColor(*alert_->swatch)) : QVariant();
    m[QStringLiteral("image")] = alert_->image ? QVariant(qs(*alert_->image)) : QVariant();
    m[QStringLiteral("dragURL")] = alert_->dragURL ? QVariant(qs(*alert_->dragURL)) : QVariant();
    return m;
}

QDateTime Hub::tickValue() const {
    return toQDateTime(tick_);
}

QVariant Hub::recipeHoverValue() const {
    return recipeHover_ ? QVariant(*recipeHover_) : QVariant();
}

QStringList Hub::sheetValue() const {
    QStringList list;
    for (const auto& id : sheet_)
        list.push_back(qs(id));
    return list;
}

QVariant Hub::lensTextValue() const {
    return lensText_ ? QVariant(qs(*lensText_)) : QVariant();
}

QVariant Hub::trayFilterValue() const {
    return trayFilter_ ? QVariant(qs(*trayFilter_)) : QVariant();
}

QDateTime Hub::flareAtValue() const {
    return toQDateTime(flareAt_);
}

QColor Hub::accentValue() const {
    return toQColor(Accent::color());
}

QVariantList Hub::livesValue() const {
    QVariantList list;
    for (const auto& item : lives())
        list.push_back(liveMap(item));
    return list;
}

QVariant Hub::currentLiveValue() const {
    auto item = currentLive();
    return item ? QVariant(liveMap(*item)) : QVariant();
}

QVariantList Hub::haloColorsValue() const {
    QVariantList list;
    for (const auto& c : haloColors())
        list.push_back(toQColor(c));
    return list;
}
