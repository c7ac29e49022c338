// The microphone and camera state on a sound server in memory and virtual time.
#include "onair/OnAir.h"

#include "island/HubFixture.h"
#include "platform/fake/FakeAudioDevices.h"
#include "shell/style/Look.h"

#include <gtest/gtest.h>
#include <memory>

using onair::OnAir;
using platform::AudioDevices;
using testing_support::HubFixture;

namespace {

// Checks the on-air service against a device list in memory: tests edit sources and streams, call
// poll() or publish(), and read the outcome from the write log, the stored record, the alerts, the
// sounds and the mood. poll() picks up use of the microphone and camera, while publish() delivers
// a changed listing, upon which new microphones are muted and an earlier mute is taken back. The
// record of source names, plus a saved volume where the switch was refused, ties muting, unmuting
// and restarting together. In source(), each channel is a volume and whether it can be set.
AudioDevices::Source source(std::uint32_t index, std::string name, bool monitor = false,
                            std::vector<AudioDevices::Channel> channels = {{1, true}, {1, true}}) {
    AudioDevices::Source s;
    s.index = index;
    s.name = std::move(name);
    s.monitor = monitor;
    s.channels = std::move(channels);
    return s;
}

} // namespace

class OnAirTest : public HubFixture {
protected:
    platform::FakeAudioDevices devices;
    // The callbacks given to the service read these at each call, so a test can change them after
    // make() has run.
    bool cameraOn = false, smartTakes = false, dictating = false;
    int smartAsked = 0, saves = 0;
    std::unique_ptr<OnAir> airPtr;

    // Table tests call this again for each row, so every store is put back by hand. The service is
    // destroyed first because it refers to the hub, devices and defaults that are replaced here.
    void SetUp() override {
        airPtr.reset();
        HubFixture::SetUp();
        devices = platform::FakeAudioDevices();
        defaults = base::MemoryDefaults();
        sounds.played.clear();
        cameraOn = smartTakes = dictating = false;
        smartAsked = saves = 0;
        devices.current.sources = {source(0, "speakers.monitor", true), source(1, "mic_a"),
                                   source(2, "mic_b")};
        devices.current.ready = true;
        make();
    }
    // Called a second time, this stands for a restart: the old service is gone before the new one
    // is built, and the defaults are kept, so the new one reads what was left behind.
    void make() {
        airPtr.reset();
        airPtr = std::make_unique<OnAir>(OnAir::Deps{hub(), defaults, [this] { ++saves; }, devices, sounds,
                                                     [this] { return cameraOn; },
                                                     [this] {
                                                         ++smartAsked;
                                                         return smartTakes;
                                                     },
                                                     [this] { return dictating; }});
    }
    OnAir& air() { return *airPtr; }
    // Streams are numbered from 10 in the order they are added, so the first is 10 and the second
    // 11; from is the index of the source they record.
    void record(std::uint32_t from, bool corked = false) {
        devices.current.streams.push_back(
            {static_cast<std::uint32_t>(devices.current.streams.size() + 10), from, corked});
    }
    // Alerts shown or waiting.
    std::size_t notices() { return (hub().alert() ? 1 : 0) + hub().queued(); }
    // The source must be in the list, as the pointer from find is used unchecked.
    bool muted(std::uint32_t index) { return devices.find(index)->muted; }
    // Empty when no record is stored, which is different from a stored list with no names.
    std::optional<std::vector<std::string>> recorded() { return defaults.texts(OnAir::mutedKey); }
};

TEST_F(OnAirTest, TheNoticeComesOnlyAtTheEdgeOfUse) {
    struct Case {
        const char* name;
        bool camera, mic, smartTakes, dictating;
        const char* title; // nullptr: no notice
        int smartAsked;
    };
    // When the camera comes on, smart mode is asked first and, if it takes over, the notice is
    // dropped. A microphone in use during dictation raises no notice either.
    const Case cases[] = {
        {"mic", false, true, false, false, "Mic is on", 0},
        {"camera, smart mode declines", true, false, false, false, "Camera is on", 1},
        {"camera, smart mode takes it", true, false, true, false, nullptr, 1},
        {"mic while dictating", false, true, false, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a service that has not yet seen anything in use, or the edge would
        // already be past.
        SetUp();
        cameraOn = c.camera;
        smartTakes = c.smartTakes;
        dictating = c.dictating;
        smartAsked = 0;
        if (c.mic) record(1);
        air().poll();
        EXPECT_EQ(air().camera(), c.camera);
        EXPECT_EQ(air().mic(), c.mic);
        EXPECT_EQ(smartAsked, c.smartAsked);
        if (c.title) {
            ASSERT_TRUE(hub().alert());
            EXPECT_EQ(hub().alert()->title, c.title);
            EXPECT_EQ(hub().alert()->symbol, c.camera ? "video.fill" : "mic.fill");
            EXPECT_EQ(hub().alert()->detail, "Tap the mic in the island to mute everywhere.");
            EXPECT_EQ(hub().alert()->tint, Look::red());
            EXPECT_EQ(hub().alert()->duration, 4);
            ASSERT_EQ(hub().alert()->actions.size(), 1u);
            EXPECT_EQ(hub().alert()->actions[0].title, "Mute mic");
            EXPECT_TRUE(hub().alert()->actions[0].primary);
            EXPECT_EQ(hub().mood(), Mood::surprised);
        } else {
            EXPECT_EQ(notices(), 0u);
        }
        // While it stays in use, and after dictation ends within the same stretch: nothing more.
        const std::size_t before = notices();
        dictating = false;
        air().poll();
        air().poll();
        EXPECT_EQ(notices(), before);
        // This holds in the rows without a notice too: the stretch of use is remembered even when
        // nothing was shown, so later polls do not see a new beginning.
        EXPECT_TRUE(air().wasLive());
        EXPECT_EQ(smartAsked, c.smartAsked) << "smart mode is asked only when the camera comes on";
    }
}

TEST_F(OnAirTest, ACameraComingOnWhileTheMicIsInUseAsksSmartModeButRaisesNoNotice) {
    record(1);
    air().poll();
    // The microphone's own notice is put away and time moves on, so one raised for the camera
    // would show in the count.
    hub().dismissAlert();
    clock.advance(10);
    const std::size_t before = notices();
    cameraOn = true;
    air().poll();
    EXPECT_EQ(smartAsked, 1);
    EXPECT_EQ(notices(), before);
    EXPECT_TRUE(air().camera());
}

TEST_F(OnAirTest, OnlyUncorkedRecordingFromAMicrophoneCounts) {
    record(0); // the meter's monitor stream
    record(2, true);
    air().poll();
    // Two streams exist, and each fails for its own reason: the first records a monitor, the
    // second is corked.
    EXPECT_FALSE(air().mic());
    // The same stream from mic_b starts to flow, and that alone makes the microphone count as in
    // use.
    devices.current.streams.back().corked = false;
    air().poll();
    EXPECT_TRUE(air().mic());
}

TEST_F(OnAirTest, TheSwitchMutesEveryMicrophoneButNeverAMonitorAndLeavesVolumesAlone) {
    // Uneven volumes, so a write that levelled or reset the channels would be noticed after the
    // unmute.
    devices.find(2)->channels = {{0.4f, true}, {0.6f, true}};
    air().setMuted(true);
    EXPECT_TRUE(air().muted());
    EXPECT_TRUE(muted(1) && muted(2));
    EXPECT_FALSE(muted(0));
    // The microphones are written in the order of the listing, and source 0 is missing because it
    // is a monitor.
    EXPECT_EQ(devices.writes, (std::vector<std::string>{"mute 1 on", "mute 2 on"}));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"mic_a", "mic_b"}));
    // A volume is saved just when the switch is refused; its absence tells a later run that the
    // mute was made by the switch.
    EXPECT_FALSE(defaults.real(OnAir::volumeKey));
    EXPECT_GE(saves, 1);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"button-pressed"});
    EXPECT_EQ(hub().mood(), Mood::sleepy);

    air().setMuted(true); // already muted: nothing
    EXPECT_EQ(devices.writes.size(), 2u);

    air().toggleMute();
    EXPECT_FALSE(air().muted());
    EXPECT_FALSE(muted(1) || muted(2));
    EXPECT_EQ(devices.find(2)->channels[0].volume, 0.4f);
    EXPECT_EQ(devices.find(2)->channels[1].volume, 0.6f);
    // The record must go with the mute, or the next start could take an old mute for its own.
    EXPECT_FALSE(recorded());
    EXPECT_EQ(sounds.played.back(), "button-toggle-on");
    EXPECT_EQ(hub().mood(), Mood::happy);
}

TEST_F(OnAirTest, UnmutingLeavesAMicrophoneTheUserHadMutedMuted) {
    // mic_b is muted before the service acts, so it is neither written nor recorded. Unmuting goes
    // by the record, which is why it stays muted at the end.
    devices.find(2)->muted = true;
    air().setMuted(true);
    EXPECT_EQ(devices.writes, std::vector<std::string>{"mute 1 on"});
    EXPECT_EQ(recorded(), std::vector<std::string>{"mic_a"});
    air().setMuted(false);
    EXPECT_FALSE(muted(1));
    EXPECT_TRUE(muted(2));
}

TEST_F(OnAirTest, RefusedSwitchesFallBackToTheVolumeOfTheFirstThreeChannels) {
    struct Case {
        float volume;
        float restored;
    };
    // The volume given back is the saved one but at least 0.5: 0.3 returns as 0.5, while 0.8
    // returns as 0.8.
    for (const Case c : {Case{0.3f, 0.5f}, Case{0.8f, 0.8f}}) {
        SCOPED_TRACE(c.volume);
        SetUp();
        // Channel by channel: the first cannot be set and keeps 0.9, the second and third go to 0,
        // and the fourth keeps 0.7 because it lies beyond the first three. The saved volume is
        // therefore that of the second channel.
        devices.current.sources = {
            source(1, "mic_a", false, {{0.9f, false}, {c.volume, true}, {c.volume, true}, {0.7f, true}})};
        devices.refuseMute = {1};
        air().setMuted(true);
        EXPECT_TRUE(air().muted());
        EXPECT_EQ(air().savedVolume(), c.volume) << "the first settable channel's volume is kept";
        // The whole channel list is written at once, so the untouched values have to be repeated
        // in it.
        EXPECT_EQ(devices.writes.back(), "volume 1 0.9 0 0 0.7");
        EXPECT_EQ(defaults.real(OnAir::volumeKey), c.volume);
        air().setMuted(false);
        EXPECT_FALSE(air().muted());
        // Both silenced channels get the same restored value, and the first and fourth are again
        // written as they were.
        EXPECT_EQ(devices.writes.back(), "volume 1 0.9 " + platform::FakeAudioDevices::shown(c.restored) +
                                             " " + platform::FakeAudioDevices::shown(c.restored) + " 0.7");
        EXPECT_FALSE(air().savedVolume());
        EXPECT_FALSE(recorded());
        EXPECT_FALSE(defaults.real(OnAir::volumeKey));
    }
}

TEST_F(OnAirTest, AMicrophoneThatCannotBeMutedSaysSoAndStaysUnmuted) {
    // Both ways are closed: the switch is refused and no channel lets its volume be set.
    devices.current.sources = {source(1, "mic_a", false, {{1, false}, {1, false}})};
    devices.refuseMute = {1};
    air().setMuted(true);
    EXPECT_FALSE(air().muted());
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "This mic can't be muted from here");
    EXPECT_EQ(hub().alert()->detail, "Use the app's own mute button.");
    EXPECT_EQ(hub().alert()->symbol, "mic.badge.xmark");
    EXPECT_EQ(hub().alert()->duration, 3);
    EXPECT_TRUE(hub().alert()->actions.empty());
    // Nothing was muted, so nothing may be recorded; a name left here would be looked for at the
    // next start.
    EXPECT_FALSE(recorded());
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(OnAirTest, WithOnlyAMonitorThereIsNoMicAndMutingIsQuiet) {
    devices.current.sources = {source(0, "speakers.monitor", true)};
    record(0);
    air().poll();
    EXPECT_FALSE(air().mic());
    // With no microphone at all the call does nothing, and it does not raise the "can't be muted"
    // alert either, which is for a microphone that refused.
    air().setMuted(true);
    EXPECT_FALSE(air().muted());
    EXPECT_TRUE(devices.writes.empty());
    EXPECT_EQ(notices(), 0u);
    EXPECT_FALSE(recorded());
}

TEST_F(OnAirTest, TheLiveItemShowsWhatIsOnTheAir) {
    struct Case {
        bool camera, mic, muted;
        const char* symbol; // nullptr: no live item
        const char* text;
    };
    // Something has to be in use for an item to show, so a mute by itself shows none. Among those
    // that show, muted wins over everything and the camera wins over the microphone.
    const Case cases[] = {
        {false, false, false, nullptr, nullptr},     {false, false, true, nullptr, nullptr},
        {false, true, false, "mic.fill", "Mic on"},  {true, false, false, "video.fill", "On air"},
        {true, true, false, "video.fill", "On air"}, {true, true, true, "mic.slash.fill", "Muted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.camera) + std::to_string(c.mic) + std::to_string(c.muted));
        SetUp();
        // The mute is set before the use begins, so the row also covers a stretch that starts
        // muted.
        if (c.muted) air().setMuted(true);
        cameraOn = c.camera;
        if (c.mic) record(1);
        air().poll();
        const auto live = air().live();
        if (!c.symbol) {
            EXPECT_FALSE(live);
            continue;
        }
        ASSERT_TRUE(live);
        EXPECT_EQ(live->id, "onair");
        EXPECT_EQ(live->symbol, c.symbol);
        EXPECT_EQ(live->text, c.text);
        EXPECT_EQ(live->detail, "");
        EXPECT_EQ(live->pulse, !c.muted);
        EXPECT_EQ(live->tint, c.muted ? Color::white(0.8) : Look::red());
        EXPECT_EQ(live->priority, 100);
        EXPECT_FALSE(live->stop);
        // A tap toggles the mute, so the rows that began unmuted end muted and the muted row ends
        // unmuted.
        live->tap();
        EXPECT_EQ(air().muted(), !c.muted);
    }
}

TEST_F(OnAirTest, TheNoticeOffersUnmuteWhileMuted) {
    air().setMuted(true);
    // The recording begins after the mute. Clearing the screen first makes sure the alert read
    // below is the one for this new use.
    hub().dismissAlert();
    clock.advance(10);
    record(1);
    air().poll();
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(hub().alert()->title, "Mic is on");
    EXPECT_EQ(hub().alert()->detail, "You're muted.");
    ASSERT_EQ(hub().alert()->actions.size(), 1u);
    EXPECT_EQ(hub().alert()->actions[0].title, "Unmute");
    // The button's own action is run, to show that it unmutes and is not just labelled so.
    hub().alert()->actions[0].run();
    EXPECT_FALSE(air().muted());
}

TEST_F(OnAirTest, AMicrophoneThatAppearsWhileMutedIsMutedToo) {
    air().setMuted(true);
    devices.current.sources.push_back(source(7, "headset"));
    // A new source is noticed when the listing is published, not when it is added to the list.
    devices.publish();
    EXPECT_TRUE(muted(7));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"mic_a", "mic_b", "headset"}));
    // One the user unmutes by hand is theirs: a change of the listing does not mute it again.
    devices.find(1)->muted = false;
    devices.publish();
    EXPECT_FALSE(muted(1));
    air().setMuted(false);
    // The headset joined the record when it was muted, so the unmute reaches it although it was
    // not there at the beginning.
    EXPECT_FALSE(muted(7));
}

TEST_F(OnAirTest, ARestartAdoptsTheMuteItLeftBehind) {
    struct Case {
        const char* name;
        std::vector<std::string> record;
        std::optional<double> volume;
        bool stillMuted; // the server still has mic_a muted (or silent, through volume)
        bool adopted;
    };
    // "gone" is a recorded name that is no longer listed. A saved volume marks a mute made through
    // the volume, and then silence, not the switch, shows whether the mute still stands.
    const Case cases[] = {
        {"switch, still muted", {"mic_a", "gone"}, std::nullopt, true, true},
        {"switch, unmuted meanwhile", {"mic_a"}, std::nullopt, false, false},
        {"volume, still silent", {"mic_a"}, 0.6, true, true},
        {"volume, turned up meanwhile", {"mic_a"}, 0.6, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        defaults.setTexts(OnAir::mutedKey, c.record);
        if (c.volume) defaults.setReal(OnAir::volumeKey, *c.volume);
        auto* mic = devices.find(1);
        if (c.volume)
            mic->channels = {{c.stillMuted ? 0.0f : 0.6f, true}, {c.stillMuted ? 0.0f : 0.6f, true}};
        else
            mic->muted = c.stillMuted;
        // The restart happens before the listing is there, so the decision about the record has to
        // wait for publish().
        devices.current.ready = false;
        make();
        EXPECT_FALSE(air().muted()) << "nothing is known before the server's listing";
        devices.publish();
        EXPECT_EQ(air().muted(), c.adopted);
        // A mute undone from outside is not made again: the record and the saved volume are
        // dropped and the service starts unmuted.
        if (!c.adopted) {
            EXPECT_FALSE(recorded());
            EXPECT_FALSE(defaults.real(OnAir::volumeKey));
            continue;
        }
        // Adopting trims the record to what is still there, so "gone" is no longer in it.
        EXPECT_EQ(recorded(), std::vector<std::string>{"mic_a"});
        record(1);
        air().poll();
        ASSERT_TRUE(air().live());
        EXPECT_EQ(air().live()->text, "Muted");
        air().toggleMute();
        EXPECT_FALSE(air().muted());
        // Taking the mute back writes nothing by itself, so the single write is the unmute, and
        // mic_b, which was not recorded, is left alone.
        EXPECT_EQ(devices.writes.size(), 1u) << "only the adopted source is touched";
        // The unmute follows the way the mute was made: with a saved volume the channels go back
        // to 0.6, which is above the 0.5 floor and so unchanged; without one the switch is turned
        // off.
        if (c.volume)
            EXPECT_EQ(devices.writes.back(), "volume 1 0.6 0.6");
        else
            EXPECT_EQ(devices.writes.back(), "mute 1 off");
        EXPECT_FALSE(recorded());
    }
}

TEST_F(OnAirTest, APressWhileTheServerIsAnsweringCountsOnceItHas) {
    // Answers are held back until answerAll(), which leaves the service between its request and
    // the server's reply.
    devices.deferAnswers = true;
    air().setMuted(true);
    EXPECT_FALSE(air().muted()) << "muted only once the server said so";
    EXPECT_TRUE(air().busy());
    // These presses arrive while both mute requests are open, so they change what is wanted and
    // send nothing; the write count stays at two.
    air().setMuted(false);
    air().setMuted(true);
    air().setMuted(false); // the last press is the one that counts
    EXPECT_EQ(devices.writes.size(), 2u);
    // The first round answers the two mutes. As the last wish was to unmute, two new requests go
    // out, which are held back as well and need the second round.
    devices.answerAll();
    EXPECT_TRUE(air().busy()) << "the unmute went out as soon as the mute was answered";
    devices.answerAll();
    EXPECT_FALSE(air().busy());
    EXPECT_FALSE(air().muted());
    // Four presses lead to four writes, not eight: the off and on in the middle cancelled out
    // before anything was sent.
    EXPECT_EQ(devices.writes,
              (std::vector<std::string>{"mute 1 on", "mute 2 on", "mute 1 off", "mute 2 off"}));
}
