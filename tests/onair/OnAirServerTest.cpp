// Mute everywhere and the microphone's use against a real PulseAudio server the test starts.
#include "island/HubFixture.h"
#include "onair/OnAir.h"
#include "platform/x11/PulseAudioDevices.h"
#include "support/PulseRig.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

using onair::OnAir;
using testing_support::HubFixture;
using testing_support::PulseRig;

// Runs the mute service over a real client connection and checks what the server itself reports. A
// test gets an App from start(), which waits for the server's listing, then acts through OnAir and
// waits again, since the server's answers come later than the calls. Apps of one test share the
// record file in scratch and the server in rig, which is how a later run finds what an earlier one
// left. The final test does without the fixture and checks the client alone, before and after a
// server exists.
class OnAirServerTest : public HubFixture {
protected:
    std::unique_ptr<PulseRig> rig;
    testing_support::ScratchDir scratch;

    void SetUp() override {
        HubFixture::SetUp();
        rig = std::make_unique<PulseRig>();
        ASSERT_TRUE(rig->ok()) << rig->error();
        ASSERT_GE(rig->addSource("mic_a"), 0);
        ASSERT_GE(rig->addSource("mic_b"), 0);
        ASSERT_GE(rig->addSource("mic_c"), 0);
    }
    void TearDown() override { rig.reset(); }

    // One run of the app's mute: the sound server's client, the record on disk, the service.
    struct App {
        // The order of these members matters: air is built on defaults and devices, so they are
        // constructed before it and destroyed after it.
        base::JsonFileDefaults defaults;
        platform::PulseAudioDevices devices;
        OnAir air;
        // Saving flushes the file at once, so another App can read the record while this one still
        // runs. The three false answers are no camera, smart mode declining and no dictation.
        App(OnAirServerTest& t, const std::string& file)
            : defaults(t.clock, file),
              air(OnAir::Deps{t.hub(), defaults, [this] { defaults.flush(); }, devices, t.sounds,
                              [] { return false; }, [] { return false; }, [] { return false; }}) {}
        bool has(const std::string& source) const {
            for (const auto& s : devices.state().sources)
                if (s.name == source) return true;
            return false;
        }
    };
    std::unique_ptr<App> start() {
        auto app = std::make_unique<App>(*this, scratch.file("defaults.json"));
        // mic_c was added last in SetUp, so a listing that has it is taken to have mic_a and mic_b
        // as well.
        EXPECT_TRUE(PulseRig::waitUntil([&] { return app->devices.state().ready && app->has("mic_c"); }));
        return app;
    }
    // A source the server gives no answer for counts as not muted, so a wait on this goes on until
    // the mute is really reported.
    bool mutedOnServer(const char* source) { return rig->sourceMuted(source).value_or(false); }
};

TEST_F(OnAirServerTest, RecordingMakesTheMicLiveAndMuteReachesEveryMicrophoneButNoMonitor) {
    ASSERT_TRUE(rig->setSourceMuted("mic_c", true)); // the user's own mute
    auto app = start();
    OnAir& air = app->air;

    // A poll before any recording sets the starting point: the notice below depends on use
    // beginning after it.
    air.poll();
    EXPECT_FALSE(air.mic());
    const int rec = rig->record("mic_a");
    ASSERT_GT(rec, 0);
    ASSERT_TRUE(PulseRig::waitUntil([&] {
        air.poll();
        return air.mic();
    }));
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Mic is on");

    air.toggleMute();
    ASSERT_TRUE(PulseRig::waitUntil([&] { return air.muted(); }));
    EXPECT_TRUE(PulseRig::waitUntil([&] { return mutedOnServer("mic_a") && mutedOnServer("mic_b"); }));
    // The comparison is with the optional itself, so a monitor that could not be found would fail
    // here as well, not pass as unmuted.
    EXPECT_EQ(rig->sourceMuted(std::string(PulseRig::kSink) + ".monitor"), false);

    // A microphone plugged in while muted is muted too.
    ASSERT_GE(rig->addSource("headset"), 0);
    EXPECT_TRUE(PulseRig::waitUntil([&] { return mutedOnServer("headset"); }));

    air.toggleMute();
    ASSERT_TRUE(PulseRig::waitUntil([&] { return !air.muted(); }));
    // Compared with false directly and not through mutedOnServer, which would also take a missing
    // source for an unmuted one.
    EXPECT_TRUE(PulseRig::waitUntil([&] {
        return rig->sourceMuted("mic_a") == false && rig->sourceMuted("mic_b") == false &&
               rig->sourceMuted("headset") == false;
    }));
    EXPECT_EQ(rig->sourceMuted("mic_c"), true) << "a microphone the user had muted stays muted";

    rig->stop(rec);
    EXPECT_TRUE(PulseRig::waitUntil([&] {
        air.poll();
        return !air.mic();
    }));
}

TEST_F(OnAirServerTest, AnAppThatDiesWhileMutedBeginsMutedAndOneToggleUnmutes) {
    auto first = start();
    first->air.setMuted(true);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return first->air.muted(); }));
    // The first run never quits: what it wrote before sending the mute is all the next one has.
    auto second = start();
    // There is no wait here: start() returned once the listing had come, and the mute must be
    // taken back by then.
    EXPECT_TRUE(second->air.muted());
    second->air.toggleMute();
    ASSERT_TRUE(PulseRig::waitUntil([&] { return !second->air.muted(); }));
    EXPECT_TRUE(PulseRig::waitUntil([&] {
        return rig->sourceMuted("mic_a") == false && rig->sourceMuted("mic_b") == false &&
               rig->sourceMuted("mic_c") == false;
    }));

    // Unmuted by someone else meanwhile: the next run drops the record.
    second->air.setMuted(true);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return second->air.muted(); }));
    // Unmuting through the rig goes past the service, so the file still names the three
    // microphones when the third run reads it.
    for (const char* s : {"mic_a", "mic_b", "mic_c"})
        rig->setSourceMuted(s, false);
    auto third = start();
    EXPECT_FALSE(third->air.muted());
    // With the record gone, a run after this one has nothing to take back.
    EXPECT_FALSE(third->defaults.texts(OnAir::mutedKey));
}

TEST(PulseAudioDevicesTest, WithoutAServerWritesAreRefusedAndAServerThatComesLaterIsFound) {
    // Both are optionals so that the client can be built first and the server started later.
    std::optional<PulseRig> rig;
    std::optional<platform::PulseAudioDevices> devices;
    {
        // The variable is changed for this block alone, so the client is constructed while no
        // server can be reached.
        testing_support::ScopedEnv none("PULSE_SERVER", std::string("unix:/nonexistent/native"));
        devices.emplace();
        // Empty until the callback has run, which keeps "no answer yet" apart from "refused".
        std::optional<bool> answer;
        devices->setMute(0, true, [&](bool ok) { answer = ok; });
        EXPECT_TRUE(PulseRig::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, false);
        EXPECT_FALSE(devices->state().ready);
    }
    rig.emplace();
    ASSERT_TRUE(rig->ok()) << rig->error();
    EXPECT_TRUE(PulseRig::waitUntil([&] { return devices->state().ready; }, 8000)) << "retried every 2 s";
    // The client goes while the server it is connected to is still up.
    devices.reset();
}
