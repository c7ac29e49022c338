/*
 * Watches for moments when a next step can be offered and shows it as an island alert with
 * buttons. start hooks up app switches and presence; copied texts, copied pictures and the camera
 * come in through public calls. Apart from the one-time question in askOnce, an offer needs smart
 * mode on and passes a cooldown under its own key, both checked by may. Button handlers hold
 * references to the hub and the services rather than to this object, so those must outlive the
 * alerts.
 */
#include "ai/Intuition.h"

#include "capture/ClipDecoder.h"
#include "island/Hub.h"
#include "shell/Recipe.h"
#include "shell/Workspace.h"
#include "shell/style/Look.h"

#include <QImageReader>
#include <QPointer>
#include <QString>

namespace ai {

namespace {

// A file the island can show as the alert's picture: a known format whose size can be read.
bool readablePicture(const std::string& path) {
    // Only the header is read; the picture is not decoded.
    QImageReader reader(QString::fromStdString(path));
    return reader.canRead() && reader.size().isValid();
}

} // namespace

Intuition::Intuition(Deps deps, QObject* parent) : QObject(parent), d_(std::move(deps)) {}

void Intuition::start() {
    // A second registration would report each app switch twice and fill the burst count too soon.
    if (started_) return;
    started_ = true;
    // The watchers can outlive this object; the QPointer turns null when it is destroyed, and the
    // callbacks then do nothing.
    QPointer<Intuition> self(this);
    if (d_.watchActivations)
        d_.watchActivations([self](const std::string& bundle, const std::string& name) {
            if (!self) return;
            auto app = std::make_pair(bundle, name);
            // A repeated report of the app already in front is not a switch and must not count
            // towards a burst. front_ is kept up to date even with smart mode off, since that is
            // tested later in activated.
            if (self->front_ == app) return;
            self->front_ = std::move(app);
            self->activated(bundle, name);
        });
    // Several sources feed the same two methods, so one absence may be reported more than once;
    // wentAway and back allow for that.
    for (platform::Presence* source : d_.presence) {
        if (!source) continue;
        source->watch([self](platform::Presence::Change change) {
            if (!self) return;
            if (change == platform::Presence::Change::away)
                self->wentAway();
            else
                self->back();
        });
    }
}

bool Intuition::on() const {
    return d_.hub.config().intelligent;
}

// Callers put this last among the conditions of an if, so the cooldown is consulted only when the
// tests before it have passed.
bool Intuition::may(const std::string& key, int minutes) {
    if (!on()) return false;
    return cooldowns_.may(key, minutes, d_.scheduler.now());
}

void Intuition::activated(const std::string& bundle, const std::string& name) {
    if (!on()) return;
    if (!d_.ownBundleID.empty() && bundle == d_.ownBundleID) return;
    // add stands first so that the switch is recorded even while a focus session is running and no
    // alert can follow.
    if (switches_.add(d_.scheduler.now()) >= intuition::switchBurst && !d_.focus.running() &&
        may("thrash", intuition::thrashMinutes)) {
        // The next burst is counted from nothing instead of from the switches that set off this
        // one.
        switches_.clear();
        d_.hub.feel(Mood::surprised);
        // Copied into both the label and the handler, so the two agree even if the setting changes
        // while the alert is up. With 25, the button reads "Focus 25m" and starts 25 minutes.
        const std::int64_t m = d_.hub.config().focusMinutes;
        Hub& hub = d_.hub;
        services::Focus& focus = d_.focus;
        std::vector<AlertAction> actions;
        actions.emplace_back("Not now", [&hub] { hub.dismissAlert(); });
        actions.emplace_back("Focus " + std::to_string(m) + "m", true, [&hub, &focus, m] {
            hub.dismissAlert();
            focus.start(int(m), false);
        });
        hub.show(IslandAlert("scope", hub.accent(), "Jumping around a lot", intuition::focusDetail(m),
                             std::move(actions), 7));
        // The alert about jumping around takes the place of the peek for this switch.
        return;
    }
    peek(bundle, name);
}

void Intuition::peek(const std::string& bundle, const std::string& name) {
    if (!intuition::peeks(bundle)) return;
    if (d_.hub.phase() != Phase::compact) return;
    // The bundle id is part of the key, so a peek for one app does not hold back a peek for
    // another.
    if (!may("peek." + bundle, intuition::peekMinutes)) return;
    QPointer<Intuition> self(this);
    d_.scheduler.after(intuition::peekDelay, [self, name] {
        if (!self) return;
        // Asked after the delay, so the offers match the context at that moment. Without one there
        // is no alert, and of five only the first two are shown.
        std::vector<services::ContextAction> all = self->d_.context.actions();
        if (all.empty()) return;
        if (all.size() > 2) all.resize(2);
        Hub& hub = self->d_.hub;
        std::vector<AlertAction> actions;
        for (services::ContextAction& a : all)
            actions.emplace_back(a.label, a.primary, [&hub, run = std::move(a.run)] {
                if (run) run();
                hub.dismissAlert();
            });
        hub.show(
            IslandAlert("hand.tap.fill", hub.accent(), name, "One tap from here.", std::move(actions), 3.2));
    });
}

void Intuition::wentAway() {
    // Only the first report counts. If a second source reports away later, the absence is still
    // measured from the first.
    if (!awaySince_) awaySince_ = d_.scheduler.now();
}

void Intuition::back() {
    if (!awaySince_) return;
    const base::WallTime since = *awaySince_;
    // Cleared before the tests below, so a short absence is forgotten and not added to the next
    // one. A second return report then finds nothing and stops above.
    awaySince_.reset();
    if (!on() || d_.scheduler.now() - since <= std::chrono::duration<double>(intuition::awayEnough)) return;
    // The desk is guessed before the cooldown is asked, so having nothing to offer does not touch
    // the welcome key.
    const std::optional<Workspace> desk = guessDesk();
    if (!desk || !may("welcome", intuition::welcomeMinutes)) return;
    QPointer<Intuition> self(this);
    d_.scheduler.after(intuition::welcomeDelay, [self, desk = *desk] {
        if (!self) return;
        Hub& hub = self->d_.hub;
        services::Desks& desks = self->d_.desks;
        hub.feel(Mood::happy, 3);
        std::vector<AlertAction> actions;
        actions.emplace_back("Not now", [&hub] { hub.dismissAlert(); });
        actions.emplace_back("Resume " + desk.name, true, [&hub, &desks, desk] {
            hub.dismissAlert();
            desks.restore(desk, std::nullopt, false);
        });
        hub.show(IslandAlert("sun.max.fill", hub.accent(), "Welcome back",
                             intuition::welcomeDetail(desk.name), std::move(actions), 10));
    });
}

// Read from storage each time rather than cached, so a resume just noted counts in the next guess.
// Nothing stored means empty habits.
intuition::Habits Intuition::habits() const {
    const std::optional<std::string> stored = d_.defaults.data(intuition::habitsKey);
    return stored ? intuition::readHabits(*stored) : intuition::Habits{};
}

std::optional<Workspace> Intuition::guessDesk() const {
    const std::vector<Workspace> desks = d_.workspaces ? d_.workspaces() : std::vector<Workspace>{};
    const int hour = intuition::hourIn(d_.scheduler.now(), d_.zone ? d_.zone() : std::string());
    const auto pick = intuition::guessDesk(desks, habits(), hour);
    if (!pick) return std::nullopt;
    // The pick is an index into the local list it was made from, so the list must not be fetched
    // again in between.
    return desks[*pick];
}

// Adds one resume of this desk at the current hour to the stored habits, which guessDesk later
// weighs by the same clock and zone.
void Intuition::noteResume(const Workspace& desk) {
    intuition::Habits h = habits();
    intuition::countResume(h, desk.id,
                           intuition::hourIn(d_.scheduler.now(), d_.zone ? d_.zone() : std::string()));
    d_.defaults.setData(intuition::habitsKey, intuition::writeHabits(h));
}

// Returns true only when the alert was shown, so the caller can tell whether the copied text was
// taken up.
bool Intuition::copied(const std::string& text) {
    if (!on() || !ClipDecoder::looksLikeError(text) || !may("error", intuition::errorMinutes)) return false;
    std::vector<services::ShownAgent> shown = d_.agents.shown();
    if (shown.empty()) return false;
    if (shown.size() > 2) shown.resize(2);
    const std::string prompt = intuition::errorPrompt(text);
    Hub& hub = d_.hub;
    services::Agents& agents = d_.agents;
    std::vector<AlertAction> actions;
    // The first service gets the primary button. With three on the list, the first two are offered
    // and the third is left out.
    for (std::size_t i = 0; i < shown.size(); ++i)
        actions.emplace_back("Ask " + shown[i].name, i == 0, [&hub, &agents, id = shown[i].id, prompt] {
            hub.dismissAlert();
            agents.ask(id, prompt);
        });
    hub.show(IslandAlert("ladybug.fill", hub.accent(), "That looks like an error", "Ask an AI what's wrong?",
                         std::move(actions), 7));
    return true;
}

void Intuition::copiedImage(const std::string& path) {
    if (d_.hub.phase() != Phase::compact || !may("shot", intuition::shotMinutes)) return;
    Hub& hub = d_.hub;
    services::Explainer& explainer = d_.explainer;
    std::function<geo::Point()> pointer = d_.pointer;
    std::vector<AlertAction> actions;
    // The pointer is asked for when the button is pressed, so the card opens where the pointer is
    // then and not where it was at the copy.
    actions.emplace_back("Explain", true, [&hub, &explainer, pointer, path] {
        hub.dismissAlert();
        explainer.explain(path, pointer ? pointer() : geo::Point{});
    });
    // An unreadable file only costs the alert its picture; the offer to explain is still made.
    hub.show(IslandAlert("text.viewfinder", hub.accent(), "Screenshot copied",
                         "Want Tulo to explain what's in it?", std::move(actions), 4, std::nullopt,
                         readablePicture(path) ? std::optional<std::string>(path) : std::nullopt));
}

bool Intuition::cameraOn() {
    if (!on()) return false;
    const std::vector<Recipe>& recipes = d_.hub.config().recipes;
    // The first recipe with a meeting name wins, in the order of the configuration.
    const auto found = std::find_if(recipes.begin(), recipes.end(),
                                    [](const Recipe& r) { return intuition::meetingName(r.name); });
    if (found == recipes.end() || !may("meeting", intuition::meetingMinutes)) return false;
    // Copied because the configuration may change before the button is pressed, and the handler
    // must run the recipe it named.
    const Recipe recipe = *found;
    Hub& hub = d_.hub;
    services::OnAir& onAir = d_.onAir;
    services::RecipeRunner& runner = d_.recipes;
    std::vector<AlertAction> actions;
    actions.emplace_back("Mute mic", [&hub, &onAir] {
        onAir.toggleMute();
        hub.dismissAlert();
    });
    actions.emplace_back("Run " + recipe.name, true, [&hub, &runner, recipe] {
        hub.dismissAlert();
        runner.run(recipe);
    });
    hub.show(IslandAlert("video.fill", Look::red(), "Looks like a call",
                         intuition::callDetail(recipe.name, runner.describe(recipe)), std::move(actions), 7));
    return true;
}

// Asks once to turn on smart mode. It does not go through may, which refuses while that mode is
// off.
void Intuition::askOnce() {
    if (d_.defaults.boolean(intuition::askedKey).value_or(false)) return;
    // Stored before the alert appears, so an alert that is ignored or closed still counts as
    // asked.
    d_.defaults.setBoolean(intuition::askedKey, true);
    Hub& hub = d_.hub;
    std::vector<AlertAction> actions;
    actions.emplace_back("Not now", [&hub] { hub.dismissAlert(); });
    actions.emplace_back("Turn on", true, [&hub] {
        // Both settings change in one update.
        hub.update([](TuloConfig& c) {
            c.intelligent = true;
            c.buddy = true;
        });
        hub.dismissAlert();
        hub.feel(Mood::happy, 3);
    });
    hub.show(IslandAlert("eye.fill", hub.accent(), "Want Tulo to keep an eye out?",
                         "Smart mode guesses what you're doing and offers the next step. All on this Mac.",
                         std::move(actions), 30));
}

} // namespace ai
