/*
 * Keeps the companion's name, character, adoption date and energy, loads them from the stored
 * defaults and runs its prompts. `tick` is the regular entry: it advances the energy through
 * `BuddyRules`, saves it now and then, and may ask for a break. A first meeting goes from `meet`,
 * directly or through `namePrompt`, to `adopt` and then `welcome`. Alert buttons and prompts
 * answer later through closures that use this object.
 */
#include "companion/Buddy.h"

#include "base/Text.h"
#include "companion/AvatarPick.h"
#include "companion/BuddyRules.h"
#include "companion/Focus.h"
#include "island/Hub.h"
#include "island/services/AiServices.h"
#include "island/services/MusicServices.h"
#include "island/services/ShellServices.h"
#include "platform/IdleTime.h"
#include "shell/style/Look.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <memory>

namespace companion {

namespace R = BuddyRules;

namespace {

double secondsBetween(base::WallTime from, base::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

// A missing time becomes an invalid `QDateTime`.
QDateTime toQt(std::optional<base::WallTime> t) {
    if (!t) return {};
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t->time_since_epoch()).count());
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// An alert's buttons answer once: a second press before the alert has gone does nothing.
std::function<void(const std::function<void()>&)> once() {
    // The flag is shared because copying the returned function copies its capture: all copies must
    // see the same answer. It is set before the work runs, so a press during the work is ignored
    // too.
    auto answered = std::make_shared<bool>(false);
    return [answered](const std::function<void()>& work) {
        if (*answered) return;
        *answered = true;
        work();
    };
}

} // namespace

Buddy::Buddy(Deps deps, QObject* parent)
    : QObject(parent), d_(std::move(deps)), welcomeAlert_(d_.scheduler), askOnce_(d_.scheduler) {
    name_ = d_.defaults.text(nameKey).value_or("Tulo");
    // Missing and unknown identifiers both end as `tulo`.
    avatar_ = Avatars::orTulo(d_.defaults.text(avatarKey).value_or(""));
    adopted_ = d_.defaults.date(adoptedKey);
    // The file is the user's to edit: a stored energy outside 0...1 is brought back into it.
    energy_ = std::clamp(d_.defaults.real(energyKey).value_or(1.0), 0.0, 1.0);
    // Counts as a save, so the first write waits a full `saveEvery`.
    lastSave_ = d_.scheduler.now();
}

Buddy::~Buddy() = default;

std::optional<Mood> Buddy::restingMood() const {
    return R::restingMood(energy_);
}

double Buddy::worked() const {
    return R::worked(streakStart_, d_.scheduler.now());
}

int Buddy::daysTogether() const {
    return R::daysTogether(adopted_, d_.scheduler.now(), d_.timeZone);
}

bool Buddy::onBreak() const {
    return d_.focus.running() && d_.focus.isBreak();
}

std::string Buddy::feeling() const {
    return R::feeling(energy_, onBreak());
}

QDateTime Buddy::adoptedValue() const {
    return toQt(adopted_);
}

QDateTime Buddy::streakStartValue() const {
    return toQt(streakStart_);
}

// Stores the name as given; `adopt` and `namePrompt` pass it through `R::nameFrom` first.
void Buddy::setName(std::string name) {
    name_ = std::move(name);
    d_.defaults.setText(nameKey, name_);
    emit changed();
}

void Buddy::setAvatar(Avatar avatar) {
    avatar_ = avatar;
    d_.defaults.setText(avatarKey, Avatars::id(avatar));
    emit changed();
}

// ---- the tick and the break request ----

void Buddy::tick(base::WallTime now) {
    const std::optional<double> idle = d_.idle.secondsSinceInput();
    const R::Energy before{energy_, streakStart_};
    const R::Energy after = R::step(before, idle, onBreak(), now);
    // Listeners hear only of a real change in energy or streak, not of every tick.
    if (!(after == before)) {
        energy_ = after.energy;
        streakStart_ = after.streakStart;
        emit changed();
    }
    // Limits writes of the energy to one per `saveEvery` seconds, however often the tick runs.
    if (secondsBetween(lastSave_, now) > R::saveEvery) {
        lastSave_ = now;
        d_.defaults.setReal(energyKey, energy_);
    }
    // Comes after the step so that the request is judged by the new energy.
    nag(now);
}

void Buddy::nag(base::WallTime now) {
    Hub& hub = d_.hub;
    // Filled by position: the order must match the fields of `NagInputs`.
    const R::NagInputs in{isAdopted(),
                          hub.config().buddy,
                          energy_,
                          d_.focus.running(),
                          d_.onAir.camera(),
                          hub.phase() == Phase::compact,
                          hub.alert().has_value(),
                          now,
                          lastNag_};
    if (!R::nagDue(in)) return;
    // Noted before the alert is shown, as `nagDue` takes the time of the last request into
    // account.
    lastNag_ = now;
    hub.feel(Mood::tired, 6);
    std::vector<AlertAction> actions;
    // Capturing `hub` by reference binds to the Hub itself, not to this function's local name, so
    // the button still works after the return.
    actions.emplace_back("Later", false, [&hub] { hub.dismissAlert(); });
    actions.emplace_back("Take 5", true, [&hub, &focus = d_.focus] {
        hub.dismissAlert();
        focus.start(Focus::breakMinutes, true);
    });
    hub.show(IslandAlert("moon.zzz.fill", Look::pink(), R::nagTitle(name_), R::nagDetail(streakStart_, now),
                         std::move(actions), 12));
}

// ---- meeting, adoption and the prompts ----

void Buddy::adopt(const std::string& name, std::optional<Avatar> avatar) {
    // The character goes first, because `nameFrom` gets `avatar_` and must see the new one.
    // Without a character the present one stays.
    if (avatar) setAvatar(*avatar);
    setName(R::nameFrom(name, avatar_));
    adopted_ = d_.scheduler.now();
    d_.defaults.setDate(adoptedKey, *adopted_);
    // Set in memory only; a later save in `tick` stores it.
    energy_ = 1;
    emit changed();
    d_.hub.update([](TuloConfig& c) { c.buddy = true; });
    d_.hub.flare(HaloKind::spectrum);
    d_.hub.feel(Mood::happy, 4);
}

void Buddy::meet() {
    Hub& hub = d_.hub;
    hub.update([](TuloConfig& c) { c.buddy = true; });
    hub.feel(Mood::surprised, 2);
    // Both buttons share one answer, so pressing either also disables the other.
    auto answer = once();
    std::vector<AlertAction> actions;
    actions.emplace_back("Choose your buddy…", false, [this, answer] {
        answer([this] {
            d_.hub.dismissAlert();
            namePrompt(true);
        });
    });
    actions.emplace_back("Adopt Tulo", true, [this, answer] {
        answer([this] {
            d_.hub.dismissAlert();
            adopt("Tulo", std::nullopt);
            welcome();
        });
    });
    hub.show(IslandAlert("heart.fill", Look::pink(), "Hi! I'm Tulo.",
                         "I live in your notch now. I'll watch out for you and help where I can.",
                         std::move(actions), 60));
}

void Buddy::namePrompt(bool adopting) {
    // The pick goes with the prompt's window: deleted after it, whichever is let go last.
    std::shared_ptr<AvatarPick> pick(new AvatarPick(avatar_), [](AvatarPick* p) { p->deleteLater(); });
    Prompt::Request request;
    request.title = adopting ? "Who's moving into your notch?" : "Change your buddy";
    request.info = "Pick one and give them a name. You can change both any time from the menu bar.";
    request.value = name_;
    request.placeholder = Avatars::defaultName(avatar_);
    request.fieldWidth = int(pickerWidth);
    // The accepting button must stay first: `done` takes index 0 as consent.
    request.buttons = {adopting ? "Adopt" : "Done", "Cancel"};
    request.accessory = [this, pick](QWidget* parent, QLineEdit& field) -> QWidget* {
        // A default name (or none) follows the character; a name the user typed stays.
        pick->changed = [&field](Avatar from, Avatar to) {
            if (auto text = R::fieldAfterSwitch(field.text().toStdString(), from, to))
                field.setText(qs(*text));
            field.setPlaceholderText(qs(Avatars::defaultName(to)));
        };
        // Without a picker view the prompt offers just the name, and the pick stays at the present
        // character.
        QWidget* view = d_.pickerView ? d_.pickerView(*pick, parent) : nullptr;
        if (view) view->setFixedSize(int(pickerWidth), int(pickerHeight));
        return view;
    };
    const auto done = [this, adopting, pick](std::optional<Prompt::Answer> answer) {
        // The callback holds a reference to the prompt's text field, so it is dropped once the
        // prompt has answered.
        pick->changed = nullptr;
        // A prompt closed without an answer counts as "Cancel".
        const bool chosen = answer && answer->button == 0;
        if (adopting) {
            // Adopting cannot be declined: "Cancel" keeps the character as it is, with its name.
            if (chosen)
                adopt(answer->text, pick->pick());
            else
                adopt(Avatars::defaultName(avatar_), std::nullopt);
            welcome();
            return;
        }
        if (!chosen) return;
        // As in `adopt`, the character is set before the name that may depend on it.
        setAvatar(pick->pick());
        setName(R::nameFrom(answer->text, avatar_));
        d_.hub.feel(Mood::happy, 2);
        d_.hub.say(name_ + " moved in", "Play some music to see them vibe.", "sparkles", std::nullopt, 2.5);
    };
    // Without a prompt function nothing is shown and `done` does not run.
    if (d_.ask) d_.ask(std::move(request), done);
}

void Buddy::offerAvatars() {
    // Looks at the stored text, not at `avatar_`, which reads `tulo` even when nothing was saved.
    // The offer goes only to an adopted buddy with no stored character.
    const auto saved = d_.defaults.text(avatarKey);
    if (!isAdopted() || saved || d_.defaults.boolean(avatarOfferedKey).value_or(false)) return;
    // Once, even when the alert is never seen.
    d_.defaults.setBoolean(avatarOfferedKey, true);
    auto answer = once();
    std::vector<AlertAction> actions;
    actions.emplace_back("Later", false, [this, answer] { answer([this] { d_.hub.dismissAlert(); }); });
    actions.emplace_back("Choose…", true, [this, answer] {
        answer([this] {
            d_.hub.dismissAlert();
            namePrompt(false);
        });
    });
    d_.hub.show(IslandAlert("person.crop.circle.badge.plus", d_.hub.accent(), "New: pick your buddy",
                            "Tulo, Jax, Byte or Miso. Whoever you pick vibes to your music.",
                            std::move(actions), 20));
}

// Shows the setup if needed, then the greeting after `welcomeDelay`.
void Buddy::welcome() {
    const std::string name = name_; // a later rename leaves these texts alone
    d_.shell.showSetupIfNeeded();
    welcomeAlert_.start(welcomeDelay, [this, name] {
        std::vector<AlertAction> actions;
        actions.emplace_back("Permissions", false, [this] {
            d_.hub.dismissAlert();
            d_.shell.showSetup();
        });
        actions.emplace_back("Open", true, [this] {
            d_.hub.dismissAlert();
            d_.hub.open(true, std::nullopt);
        });
        d_.hub.show(IslandAlert("sparkles", d_.hub.accent(), name + " is home",
                                "Tap the notch to see what " + name +
                                    " can do. Hold Fn and talk. Drag a file onto it.",
                                std::move(actions), 12));
        // Started from within the greeting, so the question comes `welcomeDelay` plus
        // `askOnceDelay` after `welcome` was called.
        askOnce_.start(askOnceDelay, [this] { d_.intuition.askOnce(); });
    });
}

} // namespace companion
