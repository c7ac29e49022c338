// The hold key's state machine, the life of a take and its recognition, on fakes and virtual time.
#include "dictation/DictationFixture.h"
#include "dictation/TakeRules.h"

#include <sys/stat.h>

namespace testing_support {
namespace {

// Plays the key with press, release and hold, moves the virtual clock between them, and answers
// for the recogniser with hear. A take goes from idle through starting to listening, then to
// finishing until the final answer or the end of the grace. The tests look at the state after each
// step and count microphone starts and paste chords to see what a take really did.
class DictationTest : public DictationFixture {};

TEST_F(DictationTest, HowLongTheKeyIsHeldDecidesTheTake) {
    struct Case {
        double held;
        int takesStarted;
        State after; // right after the release
    };
    // The pairs close in on two limits. The microphone opens somewhere between 0.17 and 0.19 s of
    // holding, and a release between 0.29 and 0.31 s or later keeps the take. In between, the take
    // starts and is dropped.
    const Case cases[] = {
        {0.10, 0, State::idle}, {0.17, 0, State::idle},      {0.19, 1, State::idle},
        {0.29, 1, State::idle}, {0.31, 1, State::finishing}, {2.00, 1, State::finishing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        make();
        // Clears the count of starts so that each case sees only its own.
        mic = {};
        clock.advance(5); // far from any earlier tap
        hold(c.held);
        EXPECT_EQ(mic.starts, c.takesStarted);
        EXPECT_EQ(d->state(), c.after);
        EXPECT_FALSE(d->handsFree());
        // A start cancelled by a short tap says nothing.
        EXPECT_NE(shownTitle(), "Dictation cancelled");
        // No final answer comes in this test, so it is the end of the grace that brings a
        // finishing take back to idle.
        clock.advance(Dictation::finalGrace + 0.01);
        EXPECT_EQ(d->state(), State::idle);
    }
}

TEST_F(DictationTest, TwoQuickTapsListenHandsFreeUntilAShortTap) {
    struct Case {
        double gap; // from the first release to the second release
        bool handsFree;
    };
    // The gap includes the second tap's own 0.1 s: for 0.44 the key rests 0.34 s and is then held
    // 0.1 s. The limit lies between 0.44 and 0.46 s.
    for (const Case c : {Case{0.44, true}, Case{0.46, false}, Case{0.2, true}}) {
        SCOPED_TRACE(c.gap);
        make();
        clock.advance(5);
        hold(0.05);
        clock.advance(c.gap - 0.1);
        hold(0.1);
        EXPECT_EQ(d->handsFree(), c.handsFree);
        EXPECT_EQ(d->state(), c.handsFree ? State::listening : State::idle);
        if (!c.handsFree) continue;
        // A long press in hands-free mode does nothing, a short one finishes.
        hold(0.41);
        EXPECT_EQ(d->state(), State::listening);
        // With the 0.41 s press above, this puts the limit for a short tap between 0.39 and 0.41
        // s.
        hold(0.39);
        EXPECT_EQ(d->state(), State::finishing);
        EXPECT_FALSE(d->handsFree());
    }
}

TEST_F(DictationTest, ATapAfterHandsFreeIsAFirstTapAgain) {
    hold(0.05);
    clock.advance(0.1);
    hold(0.05); // hands-free
    hold(0.05); // stops it
    ASSERT_EQ(d->state(), State::finishing);
    // Lets the stopped take run out to idle, because a tap during the grace would discard it and
    // not count as a first tap.
    clock.advance(Dictation::finalGrace);
    clock.advance(0.1);
    hold(0.05); // would chain with the stop tap if its time were kept
    EXPECT_FALSE(d->handsFree());
    EXPECT_EQ(d->state(), State::idle);
    clock.advance(0.1);
    // The releases are 0.15 s apart, so this one pairs with the tap before it, which shows that
    // tap was counted as a first one.
    hold(0.05);
    EXPECT_TRUE(d->handsFree());
}

TEST_F(DictationTest, AKeyPressedWhileHoldingCancelsSoonOrAtTheRelease) {
    // Soon after the press: cancelled at once, silently.
    startHolding();
    ASSERT_EQ(d->state(), State::listening);
    // startHolding has already used 0.2 s, so the other key comes 0.5 s after the press. In the
    // second part it comes after 2 s, and the limit lies between the two.
    clock.advance(0.3);
    d->keyDown(0);
    EXPECT_EQ(d->state(), State::idle);
    release();
    // Later: the take listens on and the release cancels it silently.
    clock.advance(5);
    startHolding();
    clock.advance(1.8);
    d->keyDown(0);
    EXPECT_EQ(d->state(), State::listening);
    release();
    EXPECT_EQ(d->state(), State::idle);
    EXPECT_EQ(pastes(), 0);
    EXPECT_NE(shownTitle(), "Dictation cancelled");
    // A tap whose press saw another key is no second tap.
    clock.advance(5);
    hold(0.05);
    clock.advance(0.1);
    press();
    d->keyDown(0);
    clock.advance(0.05);
    // The two releases are 0.15 s apart and would make a double tap if no other key had been seen.
    release();
    EXPECT_FALSE(d->handsFree());
    EXPECT_EQ(d->state(), State::idle);
}

TEST_F(DictationTest, EscapeCancelsOutLoudUnlessTheKeyIsHeld) {
    d->keyDown(Dictation::escapeCode); // idle: nothing
    EXPECT_EQ(shownTitle(), "(none)");
    startHolding();
    d->keyDown(Dictation::escapeCode); // held: a key pressed while holding
    EXPECT_EQ(d->state(), State::idle);
    EXPECT_EQ(shownTitle(), "(none)");
    release();
    for (bool finishing : {false, true}) {
        clock.advance(5);
        // A hold of 0.5 s leaves the take finishing, while 0.05 s is the first of the two taps
        // that start hands-free listening. Escape is thus tried in both states with the key up.
        hold(finishing ? 0.5 : 0.05);
        if (!finishing) {
            clock.advance(0.1);
            hold(0.05); // hands-free, listening
        }
        ASSERT_EQ(d->state(), finishing ? State::finishing : State::listening);
        d->keyDown(Dictation::escapeCode);
        EXPECT_EQ(d->state(), State::idle);
        EXPECT_EQ(shownTitle(), "Dictation cancelled");
        EXPECT_EQ(hub().phase(), Phase::compact);
        // Without this the second round could pass on the alert of the first.
        hub().dismissAlert();
        clock.advance(1);
    }
    EXPECT_EQ(pastes(), 0);
}

TEST_F(DictationTest, KeysThatAreNotTheHoldKeyAndRepeatsAreIgnored) {
    d->flags(59, true); // another modifier
    clock.advance(0.5);
    EXPECT_EQ(d->state(), State::idle);
    release(); // a release without a press
    press();
    clock.advance(0.1);
    press(); // a second press report keeps the first press time
    // The release of another modifier must not end the hold either.
    d->flags(59, false);
    clock.advance(0.1);
    // 0.2 s after the first press but only 0.1 s after the second: had the repeat restarted the
    // count, no take would have begun yet.
    EXPECT_EQ(d->state(), State::listening);
    clock.advance(0.2);
    release();
    EXPECT_EQ(d->state(), State::finishing);
}

TEST_F(DictationTest, WithTheSwitchOffOnlyTheHotKeyDictates) {
    hub().update([](TuloConfig& c) { c.dictation = false; });
    // 0.5 s would start and keep a take with the switch on.
    hold(0.5);
    EXPECT_EQ(mic.starts, 0);
    d->toggleHandsFree();
    EXPECT_EQ(d->state(), State::listening);
    EXPECT_TRUE(d->handsFree());
    d->toggleHandsFree();
    EXPECT_EQ(d->state(), State::finishing);
    d->toggleHandsFree(); // finishing: nothing
    EXPECT_EQ(d->state(), State::finishing);
    EXPECT_FALSE(d->handsFree());
}

TEST_F(DictationTest, AShortTapDuringTheGraceDiscardsTheTake) {
    hold(0.5);
    // Words are already heard, so without the tap they would be typed at the end of the grace.
    hear("keep this");
    ASSERT_EQ(d->state(), State::finishing);
    clock.advance(0.5);
    hold(0.05);
    EXPECT_EQ(d->state(), State::idle);
    // Time enough for a delayed paste to show up if the take had not really been dropped.
    clock.advance(3);
    EXPECT_EQ(pastes(), 0);
    EXPECT_TRUE(recordingsLeft().empty());
}

TEST_F(DictationTest, ListeningShowsTheIslandAndARunningClock) {
    // With the permission still open the take stays in `starting`, which makes that short state
    // visible to the test.
    access = Dictation::Access::undetermined;
    startHolding();
    EXPECT_EQ(d->state(), State::starting);
    EXPECT_FALSE(d->live());
    EXPECT_NE(hub().phase(), Phase::listen);
    asked(true);
    runPosted();
    ASSERT_EQ(d->state(), State::listening);
    EXPECT_EQ(hub().phase(), Phase::listen);
    // Exactly one sound, and only once listening has begun: nothing played while the prompt was
    // open.
    EXPECT_EQ(sounds.played, std::vector<std::string>{std::string(*platform::soundThemeId("Tink"))});
    clock.advance(7);
    auto live = d->live();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->id, "dictation");
    EXPECT_EQ(live->text, "0:07");
    EXPECT_EQ(live->priority, 120);
    EXPECT_TRUE(live->pulse);
    // The stop button finishes the take as a release does, so the words heard are still delivered.
    live->stop();
    EXPECT_EQ(d->state(), State::finishing);
    EXPECT_FALSE(d->live());
    // While finishing, the running clock is gone, but the take still counts as active and the
    // island keeps its listening view until the text is ready.
    EXPECT_TRUE(d->active());
    EXPECT_EQ(hub().phase(), Phase::listen);
}

TEST_F(DictationTest, LevelsMoveOnlyWhileListeningAndStayTwentyEight) {
    startHolding();
    const std::vector<float> loud(1024, 0.5f);
    mic.push(loud);
    runPosted();
    auto levels = d->levels();
    ASSERT_EQ(levels.size(), TakeRules::levelCount);
    // New levels enter at the back and push out the oldest, so after one buffer the front still
    // holds the reset value.
    EXPECT_DOUBLE_EQ(levels.back(), 1.0);
    EXPECT_DOUBLE_EQ(levels.front(), TakeRules::levelReset);
    EXPECT_DOUBLE_EQ(d->voiceLevel(), 1.0);
    // A level already on its way when the take finishes does not land.
    mic.push(loud);
    // Brings the hold to 0.4 s, long enough for the release to finish the take and not drop it.
    clock.advance(0.2);
    release();
    // The second buffer's level was posted before the release but runs only now, when the levels
    // have been reset.
    runPosted();
    levels = d->levels();
    ASSERT_EQ(levels.size(), TakeRules::levelCount);
    for (double l : levels)
        EXPECT_DOUBLE_EQ(l, TakeRules::levelReset);
    EXPECT_GT(request().frames, 0u); // the buffers reached the recogniser
    // The recogniser is told that no more audio follows, so it can give its final answer.
    EXPECT_TRUE(request().ended);
}

TEST_F(DictationTest, AMutedMicStartsNoTake) {
    fakes.onAir.mutedValue = true;
    d->toggleHandsFree();
    EXPECT_EQ(d->state(), State::idle);
    // The toggle asked for hands-free, and a refused start has to take that back, or the next tap
    // would be read as a stop.
    EXPECT_FALSE(d->handsFree());
    EXPECT_EQ(shownTitle(), "Your mic is muted");
    EXPECT_EQ(hub().alert()->detail, "Unmute it in the island to dictate.");
    EXPECT_EQ(mic.starts, 0);
}

TEST_F(DictationTest, PermissionDeniedOrAnsweredLate) {
    access = Dictation::Access::denied;
    d->toggleHandsFree();
    EXPECT_EQ(d->state(), State::idle);
    EXPECT_FALSE(d->handsFree());
    ASSERT_EQ(shownTitle(), "Dictation needs the mic and Speech Recognition");
    ASSERT_EQ(hub().alert()->actions.size(), 1u);
    EXPECT_TRUE(hub().alert()->actions[0].primary);
    // Running the action opens the settings and also closes the alert.
    hub().runAlertAction(0);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(shownTitle(), "(none)");

    // The prompt is answered yes after the key was let go: no microphone opens.
    access = Dictation::Access::undetermined;
    clock.advance(5);
    startHolding();
    release();
    ASSERT_EQ(d->state(), State::idle);
    asked(true);
    runPosted();
    EXPECT_EQ(d->state(), State::idle);
    EXPECT_EQ(mic.starts, 0);
    // Nor does an answer for an older take open it for a newer one.
    clock.advance(5);
    startHolding();
    // Keeps the first take's callback, because the next prompt overwrites `asked`.
    auto first = asked;
    release();
    clock.advance(5);
    startHolding();
    first(true);
    runPosted();
    // The old yes is ignored and the newer take still waits for its own answer, which is a no.
    EXPECT_EQ(d->state(), State::starting);
    asked(false);
    runPosted();
    EXPECT_EQ(d->state(), State::idle);
    EXPECT_EQ(mic.starts, 0);
}

TEST_F(DictationTest, WhatStopsATakeFromListening) {
    struct Case {
        std::string title, detail;
        bool recogniser;
        platform::AudioCapture::Opened opened;
    };
    // The first case fails at the recogniser and the others at the microphone. The reason given by
    // the microphone is shown as it came in the detail line.
    const Case cases[] = {
        {"Dictation isn't available", "Turn on Siri & Dictation languages in System Settings.", false, {}},
        {"No microphone found", "", true, {platform::AudioCapture::Status::noMicrophone, {}}},
        {"Couldn't start the mic",
         "Connection refused",
         true,
         {platform::AudioCapture::Status::failed, "Connection refused"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        speech.availableValue = c.recogniser;
        mic.answer = c.opened;
        // Otherwise a case that shows no alert could pass its symbol check on the one before.
        hub().dismissAlert();
        clock.advance(1);
        d->toggleHandsFree();
        EXPECT_EQ(d->state(), State::idle);
        EXPECT_FALSE(d->handsFree());
        EXPECT_EQ(shownTitle(), c.title);
        EXPECT_EQ(hub().alert()->detail, c.detail);
        EXPECT_EQ(hub().alert()->symbol, "mic.badge.xmark");
        EXPECT_FALSE(mic.running());
        // A take that fails to start must not leave a file behind, whichever step stopped it.
        EXPECT_TRUE(recordingsLeft().empty());
        EXPECT_NE(hub().phase(), Phase::listen);
    }
}

TEST_F(DictationTest, TheTakeIsRecordedPrivatelyAndDeletedOnCancel) {
    startHolding();
    mic.push(std::vector<float>(1024, 0.1f));
    const auto files = recordingsLeft();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].starts_with("tulo-take-") && files[0].ends_with(".caf")) << files[0];
    // The name is 50 characters long: 10 for the prefix, 36 that differ per take and 4 for the
    // extension.
    EXPECT_EQ(files[0].size(), std::string("tulo-take-").size() + 36 + 4);
    struct stat st {};
    ASSERT_EQ(::stat(recordings.file(files[0]).c_str(), &st), 0);
    // Only the owner may read or write the recorded speech.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    d->cancel(true);
    EXPECT_TRUE(recordingsLeft().empty());
}

TEST_F(DictationTest, LeftoverRecordingsGoAtStart) {
    writeAll(recordings.file("tulo-take-0000.caf"), "x");
    writeAll(recordings.file("other.caf"), "x");
    make();
    // The sweep in start goes by the take prefix, not the extension, so another .caf file in the
    // folder is left alone.
    EXPECT_EQ(recordingsLeft(), std::vector<std::string>{"other.caf"});
}

TEST_F(DictationTest, PartialsThatStartOverAreKept) {
    struct Case {
        std::vector<std::string> partials;
        std::string shown;
    };
    // A partial normally replaces the one before. Only when it does not continue a long enough one
    // is the old text kept and the new joined on: "and then" shares no start with "this is a long
    // sentence", so both are shown, with a full stop between.
    const Case cases[] = {
        {{"this is a long sentence", "and then"}, "this is a long sentence. and then"},
        {{"hello there my friend", "hello"}, "hello"},
        {{"short one", "a"}, "a"},                                   // the previous was too short
        {{"this is a long sentence", "this is"}, "this is"},         // continues the previous
        {{"okay, this is long,", "and"}, "okay, this is long, and"}, // joined after a comma
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Drops the take of the case before, so its text cannot lead the next one and the toggle
        // starts afresh.
        d->cancel(true);
        d->toggleHandsFree();
        for (const auto& p : c.partials)
            hear(p);
        EXPECT_EQ(d->partial(), c.shown);
    }
}

TEST_F(DictationTest, AFinalResultStartsTheNextUtteranceAndOldResultsAreDropped) {
    d->toggleHandsFree();
    // Holds on to the first request, since request() moves on to the newest once a final arrives.
    auto first = speech.requests.back();
    hear("first part", true);
    ASSERT_EQ(speech.requests.size(), 2u);
    EXPECT_EQ(d->partial(), "first part");
    // A late change to an utterance already closed must not alter its text or be taken for part of
    // the new one.
    first->say("first part changed");
    runPosted();
    EXPECT_EQ(d->partial(), "first part");
    hear("second");
    EXPECT_EQ(d->partial(), "first part. second");
    // An error while listening ends the utterance like a final.
    hear(std::nullopt, false, true);
    // The error opened a third request, and the text heard before it is kept.
    EXPECT_EQ(speech.requests.size(), 3u);
    EXPECT_EQ(d->partial(), "first part. second");
}

TEST_F(DictationTest, NineEmptyUtterancesInARowEndTheTake) {
    d->toggleHandsFree();
    for (int i = 0; i < 8; ++i)
        hear(std::nullopt, true);
    EXPECT_EQ(d->state(), State::listening);
    // The first request plus one new one after each of the eight empty answers.
    EXPECT_EQ(speech.requests.size(), 9u);
    // Without the reset the next empty answer would already be the ninth and end the take too
    // soon.
    hear("something", true); // resets the count
    for (int i = 0; i < 8; ++i)
        hear(std::nullopt, true);
    EXPECT_EQ(d->state(), State::listening);
    hear(std::nullopt, true);
    EXPECT_EQ(d->state(), State::finishing);
    // The final answer of the ending request delivers at once.
    hear(std::nullopt, true);
    EXPECT_EQ(d->state(), State::idle);
    // The state is idle as soon as the text is handed over; the chord follows after the paste
    // delay.
    EXPECT_EQ(pastes(), 0);
    clock.advance(1);
    EXPECT_EQ(pastes(), 1);
    EXPECT_EQ(board.text(), std::optional<std::string>("Something."));
}

TEST_F(DictationTest, HintsAreTheWordsThenTheLearned) {
    defaults.setData("tulo.dictation.learned", R"({"kubernetes":"Kubernetes","postgres":"Postgres"})");
    hub().update([](TuloConfig& c) { c.words = {"Tulo", "New York"}; });
    make();
    d->toggleHandsFree();
    // The user's words come first, in their own order. From the learned pairs the corrected
    // spelling is given, not the key it is stored under.
    EXPECT_EQ(request().hints, (std::vector<std::string>{"Tulo", "New York", "Kubernetes", "Postgres"}));
}

} // namespace
} // namespace testing_support
