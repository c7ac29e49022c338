// The buddy on fakes and virtual time: what it reads at start, its tick and break request, the
// meeting, adoption and rename flows on a scripted prompt, and its card's values.
#include "companion/Buddy.h"

#include "companion/AvatarPick.h"
#include "companion/BuddyCardModel.h"
#include "island/HubFixture.h"
#include "island/PopupMenu.h"
#include "platform/fake/FakeIdleTime.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using companion::Buddy;
using companion::BuddyCardModel;
using testing_support::HubFixture;

namespace {

// Starting a timer sets the flags at once, so a buddy or card that asks afterwards sees the break
// running. Tests may also set the flags directly to show a timer nobody started through here.
struct ScriptedFocus final : services::Focus {
    bool runningValue = false, breakValue = false;
    std::vector<std::pair<int, bool>> starts;
    bool running() const override { return runningValue; }
    bool isBreak() const override { return breakValue; }
    void start(int minutes, bool rest) override {
        starts.emplace_back(minutes, rest);
        runningValue = true;
        breakValue = rest;
    }
    void end() override { runningValue = breakValue = false; }
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// The two setup calls are counted apart, because adoption asks for the walkthrough only if needed
// while the welcome's button asks for it regardless.
struct RecordingShell final : services::Shell {
    int ifNeeded = 0, shown = 0;
    void startStore() override {}
    void startUpdates() override {}
    bool needsMove() const override { return false; }
    void offerMove() override {}
    void showSetupIfNeeded() override { ++ifNeeded; }
    void showSetup() override { ++shown; }
};

struct RecordingIntuition final : services::Intuition {
    int asked = 0;
    void start() override {}
    bool copied(const std::string&) override { return false; }
    void copiedImage(const std::string&) override {}
    bool cameraOn() override { return false; }
    void askOnce() override { ++asked; }
};

// The prompt as a script: it keeps what it was asked, builds the accessory on a real field (the
// picker view is a plain widget that hands the test its pick), and answers when told. Like the
// real one it holds one question at a time.
struct ScriptedPrompt {
    // Kept after the answer, so a test can still read the texts of the last question accepted. A
    // refused question does not replace it.
    std::optional<Prompt::Request> request;
    // Doubles as the open flag: it is set while a question waits for its answer and empty
    // otherwise.
    Prompt::Done done;
    int asked = 0, refused = 0;
    // Owns the field and whatever the accessory adds. The next accepted question replaces it, so
    // `field` is valid only until then.
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    // Not set by this struct itself but by the picker factory passed in makeBuddy, which runs
    // while the accessory is built.
    AvatarPick* pick = nullptr;

    bool ask(Prompt::Request r, Prompt::Done d) {
        ++asked;
        // Refuses before touching the window, so the field and the pick of the open question stay
        // usable for its own answer.
        if (done) {
            ++refused;
            return false;
        }
        window = std::make_unique<QWidget>();
        field = new QLineEdit(QString::fromStdString(r.value), window.get());
        field->setPlaceholderText(QString::fromStdString(r.placeholder));
        // Runs before the request is moved away below, and after the field holds its text, since
        // the accessory gets that field to read and change.
        if (r.accessory) r.accessory(window.get(), *field);
        request = std::move(r);
        done = std::move(d);
        return true;
    }
    bool open() const { return static_cast<bool>(done); }
    void type(const std::string& text) { field->setText(QString::fromStdString(text)); }
    std::string text() const { return field->text().toStdString(); }
    std::string placeholder() const { return field->placeholderText().toStdString(); }
    // A number is the index of the button pressed, in the order of the request's buttons; no value
    // stands for closing the window.
    void answer(std::optional<int> button) {
        ASSERT_TRUE(done);
        // The callback is taken out and the slot emptied before it runs, so the prompt already
        // counts as closed and the callback could ask the next question. The explicit null is
        // needed because moving from it need not leave it empty.
        Prompt::Done d = std::move(done);
        done = nullptr;
        if (button)
            d(Prompt::Answer{*button, field->text().toStdString()});
        else
            d(std::nullopt);
    }
};

const base::WallTime start = base::WallTime(std::chrono::seconds(1767603600)); // 2026-01-05 09:00 UTC

} // namespace

class BuddyTest : public HubFixture {
protected:
    platform::FakeIdleTime idle;
    ScriptedFocus focus;
    RecordingShell shell;
    RecordingIntuition intuition;
    ScriptedPrompt prompt;
    // Declared after the fakes so it is destroyed before them; the buddy is built on those objects
    // and must not outlive them.
    std::unique_ptr<Buddy> buddyPtr;

    void SetUp() override {
        HubFixture::SetUp();
        // Set before the buddy is made, because the wait until its first save counts from its
        // creation.
        clock.setWall(start);
        makeBuddy();
    }
    // Also serves as a restart: the stored defaults stay while everything held in memory is lost.
    // The old buddy goes first, so two never share the hub, and references taken from buddy()
    // before this call are dead afterwards.
    void makeBuddy() {
        buddyPtr.reset();
        buddyPtr = std::make_unique<Buddy>(Buddy::Deps{
            hub(), clock, defaults, idle, focus, fakes.onAir, shell, intuition,
            [this](Prompt::Request r, Prompt::Done d) { return prompt.ask(std::move(r), std::move(d)); },
            [this](AvatarPick& pick, QWidget* parent) {
                // Hands the test the pick that the buddy itself uses, so setPick acts like a click
                // in the real picker.
                prompt.pick = &pick;
                return new QWidget(parent);
            },
            "Europe/Berlin"});
    }
    Buddy& buddy() { return *buddyPtr; }
    // Makes one tick however long the time passed, so tickAfter(3900) lengthens a stretch by 3900
    // s but moves the energy by a single step.
    void tickAfter(double seconds) {
        clock.advance(seconds);
        buddy().tick(clock.now());
    }
    // Ticks once a second for `seconds` seconds.
    void run(int seconds) {
        for (int i = 0; i < seconds; ++i)
            tickAfter(1);
    }
    // Fails when no alert is shown or the button is missing. A failure here ends only this helper,
    // not the test that called it.
    void press(const std::string& title) {
        ASSERT_TRUE(hub().alert()) << "no alert for " << title;
        // A reference into the alert on show. The loop returns as soon as the action has run,
        // because the action may take the alert away and leave the reference dangling.
        const auto& actions = hub().alert()->actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].title == title) return hub().runAlertAction(int(i));
        FAIL() << "no button " << title << " on " << hub().alert()->title;
    }
    // Marks the primary button with a star, so a single comparison checks titles, order and
    // emphasis. Without an alert the list is empty.
    std::vector<std::string> buttons() {
        std::vector<std::string> out;
        if (hub().alert())
            for (const auto& a : hub().alert()->actions)
                out.push_back(a.title + (a.primary ? "*" : ""));
        return out;
    }
    // Adopts directly, without greeting or prompt, then clears any alert and lets a second pass so
    // the test begins with a quiet hub. Without an avatar no character is saved, which the offer
    // and cancel tests rely on.
    void adoptAs(const std::string& name, std::optional<Avatar> avatar) {
        buddy().adopt(name, avatar);
        hub().dismissAlert();
        clock.advance(1);
    }
};

TEST_F(BuddyTest, AFirstStartWithEmptyDefaults) {
    EXPECT_EQ(buddy().name(), "Tulo");
    EXPECT_EQ(buddy().character(), Avatar::tulo);
    EXPECT_EQ(buddy().avatar(), "tulo");
    EXPECT_FALSE(buddy().isAdopted());
    EXPECT_EQ(buddy().energy(), 1);
    EXPECT_FALSE(buddy().streakStart());
    EXPECT_EQ(buddy().daysTogether(), 0);
    EXPECT_EQ(buddy().worked(), 0);
    EXPECT_EQ(buddy().feeling(), "Wide awake");
    // Comes after all the getters, so it covers both construction and the reads above.
    EXPECT_TRUE(defaults.all().empty()) << "reading writes nothing";
}

TEST_F(BuddyTest, StoredValuesAreReadStrictlyAndTheEnergyKeptInsideZeroToOne) {
    struct Case {
        const char* what;
        std::optional<base::DefaultsValue> energy, avatar, adopted;
        double expectedEnergy;
        Avatar expectedAvatar;
        bool expectAdopted;
    };
    // A value of the wrong type falls back to the default instead of being converted: the integer
    // 0 gives energy 1, not 0. The character's id must match exactly, so "Jax" with a capital
    // reads as no character and gives Tulo.
    const Case cases[] = {
        {"as written", 0.42, std::string("miso"), start, 0.42, Avatar::miso, true},
        {"energy above 1 is clamped", 1.7, std::string("jax"), std::nullopt, 1, Avatar::jax, false},
        {"energy below 0 is clamped", -0.4, std::string("byte"), std::nullopt, 0, Avatar::byte, false},
        {"other types read as absent", std::string("0.2"), std::string("Jax"), std::string("2026-01-01"), 1,
         Avatar::tulo, false},
        {"a whole number is not a double", std::int64_t{0}, true, 1.5, 1, Avatar::tulo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An absent value in a row must mean an absent key, so what the previous row stored is
        // removed first.
        defaults.remove(Buddy::energyKey);
        defaults.remove(Buddy::avatarKey);
        defaults.remove(Buddy::adoptedKey);
        if (c.energy) defaults.set(Buddy::energyKey, *c.energy);
        if (c.avatar) defaults.set(Buddy::avatarKey, *c.avatar);
        if (c.adopted) defaults.set(Buddy::adoptedKey, *c.adopted);
        // The stored values are read when a buddy is made, so the one from the previous row would
        // not notice the new ones.
        makeBuddy();
        EXPECT_DOUBLE_EQ(buddy().energy(), c.expectedEnergy);
        EXPECT_EQ(buddy().character(), c.expectedAvatar);
        EXPECT_EQ(buddy().isAdopted(), c.expectAdopted);
    }
}

TEST_F(BuddyTest, EnergyIsSavedAtMostEvery30SecondsAndARestartStartsFromIt) {
    idle.idle = 5; // working
    run(30);
    EXPECT_FALSE(defaults.real(Buddy::energyKey)) << "30 s after creation is not more than 30 s";
    tickAfter(1);
    ASSERT_TRUE(defaults.real(Buddy::energyKey));
    const double saved = *defaults.real(Buddy::energyKey);
    EXPECT_NEAR(saved, 1 - 31 * companion::BuddyRules::drainPerSecond, 1e-12);
    ASSERT_TRUE(buddy().streakStart());
    // The stretch starts with the first working tick, one second after creation, not with the
    // creation itself.
    EXPECT_EQ(*buddy().streakStart(), start + std::chrono::seconds(1));
    // Brings the time since the save to 29 s. The energy in memory has now fallen for 60 ticks
    // while the stored one still shows 31, which is what lets the restart below tell them apart.
    run(29);
    EXPECT_DOUBLE_EQ(*defaults.real(Buddy::energyKey), saved) << "not again within 30 s";
    // A restart now starts from the saved value, not the one in memory; the stretch is gone.
    makeBuddy();
    EXPECT_DOUBLE_EQ(buddy().energy(), saved);
    EXPECT_FALSE(buddy().streakStart());
}

TEST_F(BuddyTest, WithoutAnIdleTimeTheSecondHolds) {
    idle.idle = 5;
    run(3);
    const double e = buddy().energy();
    const auto streak = buddy().streakStart();
    idle.idle = std::nullopt;
    int changes = 0;
    // Connected after the three working ticks, which do change the energy, so only the seconds
    // without an idle time are counted.
    QObject::connect(&buddy(), &Buddy::changed, [&] { ++changes; });
    run(600);
    EXPECT_EQ(buddy().energy(), e);
    EXPECT_EQ(buddy().streakStart(), streak);
    EXPECT_EQ(changes, 0) << "a second that changes nothing publishes nothing";
}

TEST_F(BuddyTest, ATiredBuddyAsksForABreakAtMostEvery40Minutes) {
    // Just under the 0.3 limit, so the request is due from the first tick and only the open panel
    // holds it back.
    defaults.setReal(Buddy::energyKey, 0.29);
    defaults.setDate(Buddy::adoptedKey, start);
    defaults.setText(Buddy::nameKey, "Pixel");
    makeBuddy();
    idle.idle = 0;
    hub().open(true);
    run(5);
    EXPECT_FALSE(hub().alert()) << "held while the panel is open";
    hub().collapse();
    tickAfter(1);
    ASSERT_TRUE(hub().alert()) << "shown once the panel closes";
    EXPECT_EQ(hub().alert()->title, "Pixel is getting sleepy");
    EXPECT_EQ(hub().alert()->detail, "Five minutes away from the screen would help you both.");
    EXPECT_EQ(hub().alert()->symbol, "moon.zzz.fill");
    EXPECT_EQ(hub().alert()->duration, 12);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Later", "Take 5*"}));
    EXPECT_EQ(hub().mood(), Mood::tired);
    const base::WallTime firstAt = clock.now();
    press("Later");
    EXPECT_FALSE(hub().alert());
    EXPECT_TRUE(focus.starts.empty());

    // The next one no sooner than 2400 s later; by then the stretch is long enough to name.
    while (clock.now() - firstAt < std::chrono::seconds(2400)) {
        tickAfter(1);
        // Compares the title too, so another alert from the hub would not count as an early
        // request.
        ASSERT_FALSE(hub().alert() && hub().alert()->title == "Pixel is getting sleepy")
            << "too soon, after " << std::chrono::duration<double>(clock.now() - firstAt).count() << " s";
    }
    tickAfter(1);
    ASSERT_TRUE(hub().alert());
    // The stretch began on the first tick, five seconds before the first request. With the 2401 s
    // since then it is 2406 s long, which reads as 40m and is past the 30 minutes needed to name
    // it.
    EXPECT_EQ(hub().alert()->detail, "You've been at it 40m straight. Five minutes, together?");
    press("Take 5");
    EXPECT_FALSE(hub().alert());
    EXPECT_EQ(focus.starts, (std::vector<std::pair<int, bool>>{{5, true}}));
    // Already true without a tick, because the feeling asks the timer at the moment it is read.
    EXPECT_EQ(buddy().feeling(), "Resting with you");
    tickAfter(1);
    EXPECT_FALSE(buddy().streakStart()) << "a break ends the stretch";
}

TEST_F(BuddyTest, TheBreakRequestStaysQuietForACameraOrWithTheSettingOff) {
    defaults.setReal(Buddy::energyKey, 0.1);
    defaults.setDate(Buddy::adoptedKey, start);
    makeBuddy();
    fakes.onAir.cameraValue = true;
    run(3);
    EXPECT_FALSE(hub().alert());
    fakes.onAir.cameraValue = false;
    hub().update([](TuloConfig& c) { c.buddy = false; });
    run(3);
    EXPECT_FALSE(hub().alert());
    hub().update([](TuloConfig& c) { c.buddy = true; });
    // A single tick is enough once nothing holds the request back. The held seconds before it did
    // not count as a request, so no 40 minute wait has begun.
    tickAfter(1);
    EXPECT_TRUE(hub().alert());
}

// ---- meeting and adoption ----

TEST_F(BuddyTest, TheMeetingAndItsAdoptionFlows) {
    struct Case {
        const char* what;
        // Fixed words and the prefixes "pick " and "type " drive the prompt or the clock; whatever
        // is left over is the title of a button on the greeting.
        std::vector<std::string> steps; // a greeting button, then prompt steps
        bool adopted;
        Avatar avatar;
        std::string name;
        // Whether the character was stored. Taking Tulo from the greeting, cancelling or closing
        // all leave it unsaved, though the adoption itself and the name are stored.
        bool avatarSaved;
    };
    const Case cases[] = {
        {"Adopt Tulo", {"Adopt Tulo"}, true, Avatar::tulo, "Tulo", false},
        {"Choose, pick Jax, type a name, Adopt",
         {"Choose your buddy…", "pick jax", "type   Captain Jack \n", "Adopt"},
         true,
         Avatar::jax,
         "Captain Jack",
         true},
        {"Choose, pick Byte, Adopt with its default name",
         {"Choose your buddy…", "pick byte", "Adopt"},
         true,
         Avatar::byte,
         "Byte",
         true},
        {"Choose, then Cancel",
         {"Choose your buddy…", "pick miso", "type Zed", "Cancel"},
         true,
         Avatar::tulo,
         "Tulo",
         false},
        {"Choose, then close the window", {"Choose your buddy…", "close"}, true, Avatar::tulo, "Tulo", false},
        {"the greeting times out", {"wait"}, false, Avatar::tulo, "Tulo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults.remove(Buddy::avatarKey);
        defaults.remove(Buddy::adoptedKey);
        defaults.remove(Buddy::nameKey);
        // Turned off for each row, so that the check after meet() shows the meeting turned it on
        // rather than finding it so.
        hub().update([](TuloConfig& conf) { conf.buddy = false; });
        hub().dismissAlert();
        clock.advance(1);
        // Only this counter starts again for each row. The one in `intuition` runs on through the
        // table and is checked once at the end.
        shell.ifNeeded = 0;
        makeBuddy();

        buddy().meet();
        EXPECT_TRUE(hub().config().buddy) << "meeting turns the buddy on";
        EXPECT_EQ(hub().mood(), Mood::surprised);
        ASSERT_EQ(shownTitle(), "Hi! I'm Tulo.");
        EXPECT_EQ(hub().alert()->detail,
                  "I live in your notch now. I'll watch out for you and help where I can.");
        EXPECT_EQ(hub().alert()->duration, 60);
        EXPECT_EQ(buttons(), (std::vector<std::string>{"Choose your buddy…", "Adopt Tulo*"}));
        for (const std::string& step : c.steps) {
            if (step == "wait") {
                // Just past the greeting's 60 s, so it goes by itself and nobody is adopted.
                clock.advance(60.5);
            } else if (step.rfind("pick ", 0) == 0) {
                ASSERT_TRUE(prompt.pick);
                prompt.pick->setPick(*Avatars::fromId(step.substr(5)));
            } else if (step.rfind("type ", 0) == 0) {
                prompt.type(step.substr(5));
            } else if (step == "Adopt") {
                // Only the exact word "Adopt" is the prompt's first button; "Adopt Tulo" belongs
                // to the greeting and falls through to press().
                prompt.answer(0);
            } else if (step == "Cancel") {
                // Cancelling while adopting does not call the adoption off: the buddy moves in as
                // Tulo, and the pick and the typed name are dropped.
                prompt.answer(1);
            } else if (step == "close") {
                prompt.answer(std::nullopt);
            } else {
                press(step);
            }
        }
        EXPECT_FALSE(prompt.open());
        EXPECT_EQ(buddy().isAdopted(), c.adopted);
        EXPECT_EQ(buddy().character(), c.avatar);
        EXPECT_EQ(buddy().name(), c.name);
        EXPECT_EQ(defaults.text(Buddy::avatarKey).has_value(), c.avatarSaved);
        EXPECT_TRUE(hub().config().buddy);
        if (!c.adopted) {
            EXPECT_FALSE(hub().alert());
            EXPECT_EQ(shell.ifNeeded, 0);
            continue;
        }
        // The clock has not moved since the last step, so the stored date must equal the present
        // moment exactly.
        EXPECT_EQ(defaults.date(Buddy::adoptedKey), clock.now());
        EXPECT_EQ(defaults.text(Buddy::nameKey), c.name);
        EXPECT_EQ(buddy().energy(), 1);
        EXPECT_EQ(hub().mood(), Mood::happy);
        EXPECT_EQ(shell.ifNeeded, 1) << "the walkthrough at once";
        // Brackets the 0.6 s delay of the welcome: at 0.59 s it must not be there yet, at 0.61 s
        // it must.
        clock.advance(0.59);
        EXPECT_NE(shownTitle(), c.name + " is home");
        clock.advance(0.02);
        EXPECT_EQ(shownTitle(), c.name + " is home");
        EXPECT_EQ(hub().alert()->detail,
                  "Tap the notch to see what " + c.name + " can do. Hold Fn and talk. Drag a file onto it.");
        EXPECT_EQ(buttons(), (std::vector<std::string>{"Permissions", "Open*"}));
        // Dismissing the welcome does not cancel the later question; the 13.1 s that follow let it
        // come before the next row starts.
        hub().dismissAlert();
        clock.advance(13.1);
    }
    // Five of the six rows adopt. The one that times out must not add a question.
    EXPECT_EQ(intuition.asked, 5) << "13 s after each welcome";
}

TEST_F(BuddyTest, ADoublePressOnTheGreetingAdoptsOnce) {
    buddy().meet();
    // A copy, so its actions can still be run after the hub has dropped the alert, as with a late
    // second click.
    const IslandAlert greeting = *hub().alert();
    greeting.actions[1].run();
    greeting.actions[1].run(); // the same button again before the alert went
    // The other button comes too late as well: the first answer settles the greeting, so no prompt
    // opens after an adoption.
    greeting.actions[0].run();
    EXPECT_EQ(shell.ifNeeded, 1);
    EXPECT_EQ(prompt.asked, 0);
    // Long enough for the welcome and the question after it, so a second adoption would show up
    // here as a second question.
    clock.advance(20);
    EXPECT_EQ(intuition.asked, 1);
}

TEST_F(BuddyTest, TheWelcomeKeepsTheNameItBeganWithAndOpenKeepsTheLastTab) {
    buddy().meet();
    press("Adopt Tulo");
    // Renamed inside the 0.6 s before the welcome. The alert still says Tulo, so its text uses the
    // name from the adoption rather than the current one.
    buddy().setName("Renamed");
    clock.advance(0.61);
    EXPECT_EQ(shownTitle(), "Tulo is home");
    // Chosen so that an Open button which switched tabs would be noticed.
    hub().setTab(Tab::tray);
    press("Open");
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(hub().tab(), Tab::tray);
    EXPECT_FALSE(hub().alert());
    EXPECT_EQ(intuition.asked, 0);
    clock.advance(13);
    EXPECT_EQ(intuition.asked, 1);
}

TEST_F(BuddyTest, PermissionsInTheWelcomeOpenTheWalkthroughWhateverItsState) {
    buddy().namePrompt(true); // as from the greeting's "Choose your buddy…"
    prompt.answer(0);
    clock.advance(0.61);
    press("Permissions");
    // Counts the unconditional call. The adoption a moment earlier made the other one, which is
    // free to show nothing.
    EXPECT_EQ(shell.shown, 1);
    EXPECT_FALSE(hub().alert());
}

// ---- the name prompt ----

TEST_F(BuddyTest, ThePromptsTextsAndItsField) {
    struct Case {
        bool adopting;
        const char* title;
        const char* first;
    };
    for (const Case c :
         {Case{true, "Who's moving into your notch?", "Adopt"}, Case{false, "Change your buddy", "Done"}}) {
        SCOPED_TRACE(c.title);
        // Written again in each round, because cancelling the first, adopting prompt still adopts
        // and stores a name of its own.
        defaults.setText(Buddy::avatarKey, "miso");
        defaults.setText(Buddy::nameKey, "Whiskers");
        makeBuddy();
        buddy().namePrompt(c.adopting);
        ASSERT_TRUE(prompt.request);
        EXPECT_EQ(prompt.request->title, c.title);
        EXPECT_EQ(prompt.request->info,
                  "Pick one and give them a name. You can change both any time from the menu bar.");
        EXPECT_EQ(prompt.request->buttons, (std::vector<std::string>{c.first, "Cancel"}));
        EXPECT_EQ(prompt.request->fieldWidth, 320);
        EXPECT_EQ(prompt.text(), "Whiskers");
        EXPECT_EQ(prompt.placeholder(), "Miso");
        ASSERT_TRUE(prompt.pick);
        EXPECT_EQ(prompt.pick->pick(), Avatar::miso);
        // Counts every widget below the window, so exactly the field and the picker may be there.
        EXPECT_EQ(prompt.window->findChildren<QWidget*>().size(), 2) << "the picker above the field";
        // Closes the question; otherwise the next round's prompt would be refused.
        prompt.answer(1);
    }
}

TEST_F(BuddyTest, ATypedNameSurvivesSwitchingCharactersADefaultOneFollows) {
    adoptAs("Tulo", std::nullopt);
    buddy().namePrompt(false);
    ASSERT_TRUE(prompt.pick);
    prompt.pick->setPick(Avatar::jax);
    EXPECT_EQ(prompt.text(), "Jax") << "the default name follows";
    EXPECT_EQ(prompt.placeholder(), "Jax");
    // Emptying the field gives up the name, so the next switch fills it in again. The text
    // "Sparky" below matches no default and survives two switches, while the placeholder goes on
    // following the character.
    prompt.type("");
    prompt.pick->setPick(Avatar::byte);
    EXPECT_EQ(prompt.text(), "Byte") << "an empty field takes the new default";
    prompt.type("Sparky");
    prompt.pick->setPick(Avatar::miso);
    EXPECT_EQ(prompt.text(), "Sparky") << "a typed name stays";
    EXPECT_EQ(prompt.placeholder(), "Miso");
    prompt.pick->setPick(Avatar::miso);
    EXPECT_EQ(prompt.text(), "Sparky");
    prompt.answer(0);
    EXPECT_EQ(buddy().character(), Avatar::miso);
    EXPECT_EQ(buddy().name(), "Sparky");
}

TEST_F(BuddyTest, RenamingDoneReplacesBothAndSaysMovedInCancelChangesNothing) {
    struct Case {
        const char* typed;
        std::optional<int> button;
        Avatar avatar;
        const char* name;
    };
    // All rows pick Byte before typing, so the last two show that the pick is dropped together
    // with the name, whether by button 1 or by closing the window.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxyz1234", 0, Avatar::byte, "abcdefghijklmnopqr"},
        {"   \n ", 0, Avatar::byte, "Byte"},
        {"<i>Zed</i>", 0, Avatar::byte, "<i>Zed</i>"},
        {"Nope", 1, Avatar::tulo, "Tulo"},
        {"Nope", std::nullopt, Avatar::tulo, "Tulo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        defaults.remove(Buddy::avatarKey);
        defaults.remove(Buddy::nameKey);
        makeBuddy();
        adoptAs("Tulo", std::nullopt);
        buddy().namePrompt(false);
        prompt.pick->setPick(Avatar::byte);
        prompt.type(c.typed);
        prompt.answer(c.button);
        EXPECT_EQ(buddy().character(), c.avatar);
        EXPECT_EQ(buddy().name(), c.name);
        // An empty optional never equals 0, so closing the window takes the other branch along
        // with Cancel.
        if (c.button == 0) {
            EXPECT_EQ(defaults.text(Buddy::nameKey), c.name);
            EXPECT_EQ(defaults.text(Buddy::avatarKey), "byte");
            EXPECT_EQ(shownTitle(), std::string(c.name) + " moved in");
            EXPECT_EQ(hub().alert()->detail, "Play some music to see them vibe.");
            EXPECT_EQ(hub().alert()->duration, 2.5);
            EXPECT_EQ(hub().mood(), Mood::happy);
        } else {
            EXPECT_FALSE(hub().alert());
            // The adoption at the top of the row saved no character, so finding none here proves
            // that the pick was not written.
            EXPECT_FALSE(defaults.text(Buddy::avatarKey));
        }
        hub().dismissAlert();
        clock.advance(1);
    }
}

TEST_F(BuddyTest, ASecondPromptWhileOneIsOpenAnswersOnce) {
    adoptAs("Tulo", std::nullopt);
    buddy().namePrompt(false);
    buddy().namePrompt(false); // the card's menu while the menu bar's prompt is open
    EXPECT_EQ(prompt.asked, 2);
    EXPECT_EQ(prompt.refused, 1);
    // Still the first question's pick, since the refused one never built an accessory. The refusal
    // must not count as an answer either, or the buddy would change twice.
    prompt.pick->setPick(Avatar::jax);
    prompt.answer(0);
    EXPECT_EQ(buddy().character(), Avatar::jax);
    EXPECT_EQ(shownTitle(), "Jax moved in");
}

TEST_F(BuddyTest, TheCharacterOfferComesOnceAlsoAfterARestart) {
    // Too early, and it must not use up the one offer: the same call after the adoption below
    // still shows it.
    buddy().offerAvatars();
    EXPECT_FALSE(hub().alert()) << "not before adoption";
    adoptAs("Tulo", std::nullopt);
    buddy().offerAvatars();
    ASSERT_EQ(shownTitle(), "New: pick your buddy");
    EXPECT_EQ(hub().alert()->detail, "Tulo, Jax, Byte or Miso. Whoever you pick vibes to your music.");
    EXPECT_EQ(hub().alert()->symbol, "person.crop.circle.badge.plus");
    EXPECT_EQ(hub().alert()->duration, 20);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Later", "Choose…*"}));
    // Stored as soon as the offer is shown, not when it is answered, which is why "Later" and a
    // restart both leave it settled.
    EXPECT_EQ(defaults.boolean(Buddy::avatarOfferedKey), true);
    press("Later");
    EXPECT_EQ(prompt.asked, 0);
    buddy().offerAvatars();
    EXPECT_FALSE(hub().alert());
    makeBuddy();
    buddy().offerAvatars();
    EXPECT_FALSE(hub().alert()) << "not after a restart either";

    // A user who saved a character is never offered one; "Choose…" renames.
    defaults.remove(Buddy::avatarOfferedKey);
    defaults.setText(Buddy::avatarKey, "tulo");
    makeBuddy();
    buddy().offerAvatars();
    EXPECT_FALSE(hub().alert());
    // No restart is needed here: the same buddy now makes the offer, so the stored character is
    // looked up at each call.
    defaults.remove(Buddy::avatarKey);
    buddy().offerAvatars();
    press("Choose…");
    ASSERT_TRUE(prompt.request);
    EXPECT_EQ(prompt.request->title, "Change your buddy");
}

// ---- the card ----

class BuddyCardTest : public BuddyTest {
protected:
    // A member of the derived fixture, so it is destroyed before the buddy, hub and timer it was
    // built on.
    std::unique_ptr<BuddyCardModel> card;
    void SetUp() override {
        BuddyTest::SetUp();
        adoptAs("Pixel", Avatar::jax);
        card = std::make_unique<BuddyCardModel>(buddy(), hub(), focus);
    }
    // Goes through the stored value, as the energy is read only when a buddy is made. The card has
    // to be rebuilt with it, because the old one was built on the buddy that makeBuddy destroys.
    void setEnergy(double e) {
        defaults.setReal(Buddy::energyKey, e);
        makeBuddy();
        card = std::make_unique<BuddyCardModel>(buddy(), hub(), focus);
    }
};

TEST_F(BuddyCardTest, TheEnergyLabelBarAndButtonLook) {
    struct Case {
        double energy;
        const char* label;
        double fill;
        bool low;
    };
    // The two middle rows share the label 35% but not the look: 0.345 counts as low and 0.35 does
    // not, as the raw energy decides. The same low state sets the button's emphasis and both ends
    // of the bar's colour.
    for (const Case c : {Case{0, "Energy 0%", 6, true}, Case{0.345, "Energy 35%", 41.4, true},
                         Case{0.35, "Energy 35%", 42, false}, Case{1, "Energy 100%", 120, false}}) {
        SCOPED_TRACE(c.energy);
        setEnergy(c.energy);
        EXPECT_EQ(card->energyLabel().toStdString(), c.label);
        // Compared with a small tolerance, since 0.345 and 0.35 have no exact binary form and the
        // product with 120 may be off in its last digits.
        EXPECT_NEAR(card->barFill(), c.fill, 1e-9);
        EXPECT_EQ(card->buttonPrimary(), c.low);
        EXPECT_EQ(card->barStart(), c.low ? QColor("#FF8FB8") : QColor("#7CF5FF"));
        EXPECT_EQ(card->barEnd(), c.low ? QColor("#FFB86B") : QColor("#B8FFB0"));
    }
}

TEST_F(BuddyCardTest, TheButtonFollowsTheTimer) {
    struct Case {
        bool running, isBreak;
        const char* title;
        bool enabled;
        const char* feeling;
    };
    const Case cases[] = {
        {false, false, "Take 5", true, "Wide awake"},
        {true, false, "Take 5", false, "Wide awake"},
        {true, true, "Resting", false, "Resting with you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        focus.runningValue = c.running;
        focus.breakValue = c.isBreak;
        clock.advance(1); // the hub's tick refreshes the card
        EXPECT_EQ(card->buttonTitle().toStdString(), c.title);
        EXPECT_EQ(card->buttonEnabled(), c.enabled);
        EXPECT_EQ(card->feeling().toStdString(), c.feeling);
    }
    // Ends the scripted break first, because takeBreak does nothing while a timer runs.
    focus.runningValue = focus.breakValue = false;
    hub().open(true);
    card->takeBreak();
    EXPECT_EQ(focus.starts, (std::vector<std::pair<int, bool>>{{5, true}}));
    // Taking a break also closes the open panel.
    EXPECT_EQ(hub().phase(), Phase::compact);
    clock.advance(1);
    EXPECT_EQ(card->buttonTitle(), QStringLiteral("Resting"));
    EXPECT_FALSE(card->buttonEnabled());
    // The model itself refuses, so a second call cannot restart the break even if the view lets a
    // press through.
    card->takeBreak(); // disabled: nothing
    EXPECT_EQ(focus.starts.size(), 1u);
}

TEST_F(BuddyCardTest, TheDaysLineWithAndWithoutAStretch) {
    EXPECT_EQ(card->name(), QStringLiteral("Pixel"));
    EXPECT_EQ(card->avatar(), QStringLiteral("jax"));
    EXPECT_EQ(card->daysLine(), QStringLiteral("Day 1 together"));
    idle.idle = 3;
    // Starts the stretch; the next tick comes 3900 s later, so the line reads 1h 5m.
    tickAfter(1);
    tickAfter(3900);
    EXPECT_EQ(card->daysLine(), QStringLiteral("Day 1 together · you've worked 1h 5m straight"));
    // Past 300 s idle, so the tick below ends the stretch and the line loses its second half. A
    // little over one full day has passed since the adoption by then, which makes it day 2.
    idle.idle = 400;
    clock.advance(86400);
    buddy().tick(clock.now());
    EXPECT_EQ(card->daysLine(), QStringLiteral("Day 2 together"));
}

TEST_F(BuddyCardTest, HiddenWithTheSettingOffAndBeforeAdoption) {
    EXPECT_TRUE(card->shown());
    // Takes effect without a tick: the card follows the hub's setting as it changes.
    hub().update([](TuloConfig& c) { c.buddy = false; });
    EXPECT_FALSE(card->shown());
    hub().update([](TuloConfig& c) { c.buddy = true; });
    EXPECT_TRUE(card->shown());
    // Removing the stored date is not enough for a living buddy; the test makes a new buddy, and a
    // new card on it, to get one that was never adopted.
    defaults.remove(Buddy::adoptedKey);
    makeBuddy();
    card = std::make_unique<BuddyCardModel>(buddy(), hub(), focus);
    EXPECT_FALSE(card->shown());
}

TEST_F(BuddyCardTest, ATickThatChangesNoTextTellsTheViewNothing) {
    // Between 90 and 300 s the energy and the stretch both hold, and no stretch has begun yet, so
    // the card has nothing new to show.
    idle.idle = 200; // a pause: nothing moves
    const int before = card->changes();
    for (int i = 0; i < 5; ++i)
        tickAfter(1);
    EXPECT_EQ(card->changes(), before);
    idle.idle = 0;
    // The energy drops a little on this tick too, yet the card reports everything as one change.
    tickAfter(1);
    EXPECT_EQ(card->changes(), before + 1) << "the stretch began: the days line changed";
}

TEST_F(BuddyCardTest, TheMenuChangesTheBuddy) {
    const auto rows = BuddyCardModel::menuRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "Change your buddy…");
    // Passes back the id the row came with, as a click in the menu would. The prompt opens in its
    // renaming form, not the adopting one.
    card->choose(rows[0].id);
    ASSERT_TRUE(prompt.request);
    EXPECT_EQ(prompt.request->title, "Change your buddy");
}
