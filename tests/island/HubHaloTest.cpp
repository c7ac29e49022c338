// Moods, halo flares and the halo's level, colours and speed; listening; the start-up sweep.
#include "shell/style/Spectrum.h"
#include "island/HubFixture.h"

#include <chrono>

using testing_support::HubFixture;

namespace {

class HubHaloTest : public HubFixture {
protected:
    // A time that many seconds from now, for asking about a later moment without moving the clock
    // and setting off ticks. The cast is needed because a duration in doubles does not convert by
    // itself to one counted in whole units.
    base::WallTime in(double seconds) {
        return clock.now() +
               std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(seconds));
    }
};

// Happy would have run until 3 s. The newer mood drops it altogether, so calm follows at 1 s, and
// the check at 4 s shows that happy's old end changes nothing either.
TEST_F(HubHaloTest, ANewerMoodTakesOverTheMoodAndTheTime) {
    hub().feel(Mood::happy, 3);
    hub().feel(Mood::surprised, 1);
    EXPECT_EQ(hub().mood(), Mood::surprised);
    clock.advance(1);
    EXPECT_EQ(hub().mood(), Mood::calm);
    clock.advance(3);
    EXPECT_EQ(hub().mood(), Mood::calm) << "happy does not come back";
}

TEST_F(HubHaloTest, RestingMoodFollowsTheBuddyOnTheTick) {
    int changes = 0;
    QObject::connect(&hub(), &Hub::restingMoodChanged, [&] { ++changes; });
    EXPECT_EQ(hub().restingMood(), Mood::calm);
    // Changing the fake announces nothing; the hub reads the value on its next one-second tick. An
    // empty value counts as calm.
    fakes.buddy.resting = Mood::tired; // its energy ran low
    clock.advance(1);
    EXPECT_EQ(hub().restingMood(), Mood::tired);
    clock.advance(3);
    EXPECT_EQ(changes, 1) << "announced once, not on every tick";
    fakes.buddy.resting.reset(); // rested
    clock.advance(1);
    EXPECT_EQ(hub().restingMood(), Mood::calm);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(hub().mood(), Mood::calm) << "the passing mood is another thing";
}

TEST_F(HubHaloTest, DefaultMoodLastsTwoPointFourSeconds) {
    hub().feel(Mood::happy);
    clock.advance(2.399);
    EXPECT_EQ(hub().mood(), Mood::happy);
    clock.advance(0.001);
    EXPECT_EQ(hub().mood(), Mood::calm);
}

TEST_F(HubHaloTest, CompactAtRestSleeps) {
    clock.advance(5); // well past the distant-past flare
    EXPECT_FALSE(hub().haloAwake());
    EXPECT_EQ(hub().haloLevel(clock.now(), 0), 0.0);
    EXPECT_EQ(hub().haloSpeed(), 0.07);
    // Compares addresses, not colours: haloColors() has to hand out the shared spectrum itself
    // rather than a copy.
    EXPECT_EQ(&hub().haloColors(), &Spectrum::named(hub().config().halo));
}

// Each state is undone before the next is set up, so one base level shows at a time. The order
// matters for the drop as well, since beginDrop() does nothing outside compact.
TEST_F(HubHaloTest, BaseLevelsByPhase) {
    hub().show(alert("a"));
    EXPECT_TRUE(hub().haloAwake());
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 0.38);
    hub().setFitting(true);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 0.9);
    hub().setFitting(false);
    hub().dismissAlert();

    hub().beginDrop();
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 0.62);
    EXPECT_EQ(hub().haloSpeed(), 0.3);
    hub().setDropTargeted(true);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 1.0);
    hub().collapse();
    hub().setDropTargeted(false);

    hub().open(true);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 0.3);
}

TEST_F(HubHaloTest, AFlareLiftsTheLevelAndSpeedForOnePointFourSeconds) {
    hub().open(true);
    hub().flare();
    // Halfway through its 1.4 s the flare adds 0.2 to the open panel's 0.3; at the end it adds
    // nothing. The level takes a time as argument and can be asked ahead, whereas the speed goes
    // by the clock, which must really move.
    EXPECT_DOUBLE_EQ(hub().haloLevel(in(0.7), 0), 0.5);
    clock.advance(0.7);
    EXPECT_EQ(hub().haloSpeed(), 0.6);
    clock.advance(0.7);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0), 0.3);
    EXPECT_EQ(hub().haloSpeed(), 0.07);
}

TEST_F(HubHaloTest, FlareKindColoursTheHaloWithinItsWindow) {
    hub().flare(HaloKind::calm);
    EXPECT_EQ(&hub().haloColors(), &Spectrum::calm());
    hub().flare(HaloKind::warm);
    EXPECT_EQ(&hub().haloColors(), &Spectrum::warm());
    hub().flare();
    EXPECT_EQ(&hub().haloColors(), &Spectrum::named(hub().config().halo));
    // The flare's window is over, so the configured halo decides again. The name "ice" leads to
    // the same spectrum object that calm() returns.
    clock.advance(1.4);
    hub().update([](TuloConfig& c) { c.halo = "ice"; });
    EXPECT_EQ(&hub().haloColors(), &Spectrum::calm());
}

TEST_F(HubHaloTest, AFlareLaysOutNowAndAgainAfterTheFlash) {
    hub().flare();
    EXPECT_EQ(layouts, 1);
    // Stops just short of 1.5 s, a tenth of a second after the flare has faded. The tick at 1 s
    // has passed by then without a layout of its own.
    clock.advance(1.499);
    EXPECT_EQ(layouts, 1);
    clock.advance(0.001);
    EXPECT_EQ(layouts, 2);
}

TEST_F(HubHaloTest, ListeningFollowsTheVoiceInWarmColours) {
    clock.advance(5);
    hub().setListening(true);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0.4), 0.7);
    EXPECT_EQ(&hub().haloColors(), &Spectrum::warm());
    EXPECT_EQ(hub().haloSpeed(), 0.45);
    // A flare on top raises the level from 0.7 to 1.0, but colours and speed stay those of
    // listening, which takes precedence over the flare's kind.
    hub().flare(HaloKind::calm);
    EXPECT_EQ(&hub().haloColors(), &Spectrum::warm());
    EXPECT_EQ(hub().haloSpeed(), 0.45);
    EXPECT_DOUBLE_EQ(hub().haloLevel(clock.now(), 0.4), 1.0);
}

TEST_F(HubHaloTest, ListeningOffOutsideListenChangesNothing) {
    hub().setListening(true);
    hub().show(alert("waits"));
    // Opening takes the phase away from listening while the alert still waits in the queue. Ending
    // the listening afterwards must neither close the panel nor bring the alert out.
    hub().open(true);
    hub().setListening(false);
    EXPECT_EQ(hub().phase(), Phase::open);
    EXPECT_EQ(shownTitle(), "(none)");
    EXPECT_EQ(hub().queued(), 1u);
}

TEST_F(HubHaloTest, StartUpSweep) {
    clock.advance(5);
    hub().igniteNow();
    EXPECT_TRUE(hub().igniting());
    EXPECT_TRUE(hub().haloAwake());
    EXPECT_EQ(hub().ignite(), 1.0);
    EXPECT_EQ(hub().animation("ignite"), AnimationHint::easeInOut(1.25));
    // The flare comes at 1.15 s, a tenth before the 1.25 s sweep animation ends, and igniting
    // lasts until 1.15 + 0.75 = 1.9 s. ignite() holds its final 1.0 from the start; the animation
    // hint carries the movement.
    clock.advance(1.149);
    EXPECT_LT(hub().flareAt(), clock.now() - std::chrono::seconds(1));
    clock.advance(0.001);
    EXPECT_EQ(hub().flareAt(), clock.now());
    clock.advance(0.749);
    EXPECT_TRUE(hub().igniting());
    clock.advance(0.001);
    EXPECT_FALSE(hub().igniting());
    EXPECT_EQ(hub().animation("igniting"), AnimationHint::easeOut(0.5));
}

} // namespace
