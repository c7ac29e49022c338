// Now playing against a real session bus and the scripted test player: what the desktop source
// reads from the player's signals, the order of players, transport, and the model on top.
#include "base/QtScheduler.h"
#include "music/Music.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/x11/MprisNowPlaying.h"
#include "platform/x11/PulseAudioMonitor.h"
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using platform::MprisNowPlaying;
using testing_support::PulseRig;

namespace {

// Runs the scripted player as a child process and talks to it in lines of text. It says "ready"
// once and "ok" after a command; other lines, such as the transport calls it received, are
// collected for heard().
class TestPlayer {
public:
    explicit TestPlayer(const QString& name) {
        process_.setProgram(QStringLiteral(TULO_MPRIS_PLAYER));
        process_.setArguments({name});
        process_.start();
        // Starting the process is not enough: "ready" must arrive too before a test may rely on
        // the player.
        started_ = process_.waitForStarted(5000) && waitLine("ready");
    }
    ~TestPlayer() {
        // Waiting after the kill lets the process end before the QProcess object is destroyed.
        process_.kill();
        process_.waitForFinished(2000);
    }
    bool started() const { return started_; }
    // Waits for the "ok", so commands are carried out one after another. The signals still have to
    // cross the bus, which is why tests wait on the source afterwards.
    void tell(const std::string& line) {
        process_.write(QByteArray::fromStdString(line + "\n"));
        waitLine("ok");
    }
    bool waitLine(const QString& line) {
        return PulseRig::waitUntil([&] {
            // Takes complete lines only. Lines before the wanted one are kept for heard(); those
            // after it stay unread for the next call.
            while (process_.canReadLine()) {
                const QString got = QString::fromUtf8(process_.readLine()).trimmed();
                if (got == line) return true;
                heard_ << got;
            }
            return false;
        });
    }
    // Looks through everything collected so far, so a line that came during an earlier wait still
    // counts. Expecting a line not to come costs the full two seconds.
    bool heard(const QString& line) {
        return PulseRig::waitUntil(
            [&] {
                while (process_.canReadLine())
                    heard_ << QString::fromUtf8(process_.readLine()).trimmed();
                return heard_.contains(line);
            },
            2000);
    }
    // Ends the player in the middle of a test while the object lives on, so the test can watch it
    // leave the bus.
    void quit() {
        process_.kill();
        process_.waitForFinished(2000);
    }

private:
    QProcess process_;
    QStringList heard_;
    bool started_ = false;
};

// Asks again until the condition holds. The source may have no player at that moment, so each
// condition checks for a value first.
bool waitFor(MprisNowPlaying& source,
             const std::function<bool(const std::optional<platform::PlayerState>&)>& ok) {
    return PulseRig::waitUntil([&] { return ok(source.current()); });
}

} // namespace

TEST(NowPlayingBus, APlayerIsReadFromItsSignals) {
    MprisNowPlaying source;
    TestPlayer player(QStringLiteral("tuloplayer"));
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.players() == 1; }));
    // The fields are separated by tabs: title, artists with commas between them, album, length in
    // microseconds, art address, lyrics. 215500000 becomes 215.5 seconds below, and the two
    // artists are joined with a comma and a space.
    player.tell(
        "meta AC+DC & Friends\tOne,Two\tThe Album\t215500000\thttps://art.test/cover.jpg\tsome words");
    // Set before playback starts, so the position read then is 30 s and the estimate can only grow
    // from there.
    player.tell("position 30000000");
    player.tell("status Playing");
    ASSERT_TRUE(
        waitFor(source, [](const auto& s) { return s && s->status == "Playing" && s->position >= 30; }));
    const auto s = *source.current();
    EXPECT_EQ(s.app, "org.mpris.MediaPlayer2.tuloplayer");
    EXPECT_EQ(s.identity, "Tulo Test Player");
    EXPECT_EQ(s.desktopEntry, "tulo-test-player");
    EXPECT_EQ(s.title, "AC+DC & Friends");
    EXPECT_EQ(s.artist, "One, Two");
    EXPECT_EQ(s.album, "The Album");
    EXPECT_DOUBLE_EQ(s.length, 215.5);
    EXPECT_EQ(s.artUrl, "https://art.test/cover.jpg");
    EXPECT_EQ(s.lyrics, "some words");

    // Paused, the position stands; a seek is taken as it comes.
    player.tell("status Paused");
    // 90000000 microseconds are 90 s. The player is paused, so the position stands still and can
    // be compared exactly.
    player.tell("seek 90000000");
    ASSERT_TRUE(
        waitFor(source, [](const auto& s) { return s && s->status == "Paused" && s->position == 90; }));
    // A player that then answers 0 keeps the estimate; a new track starts it from 0.
    player.tell("position 0");
    // Counted before the two status changes. Waiting for two more answers makes sure the zeros
    // have reached the source before the position is checked.
    const auto asked = source.positionAnswers();
    player.tell("status Playing");
    player.tell("status Paused");
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.positionAnswers() >= asked + 2; }));
    // At least 90, not exactly, because the player was playing for a moment between the two
    // commands.
    EXPECT_GE(source.current()->position, 90);
    player.tell("meta Next\tOne\tA\t1000000\t");
    ASSERT_TRUE(waitFor(source, [](const auto& s) { return s && s->title == "Next"; }));
    EXPECT_LT(source.current()->position, 1);

    player.quit();
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.players() == 0; }));
    EXPECT_FALSE(source.current());
}

TEST(NowPlayingBus, SpotifyComesFirstElseThePlayerThatChangedLast) {
    MprisNowPlaying source;
    TestPlayer a(QStringLiteral("alpha")), b(QStringLiteral("beta"));
    ASSERT_TRUE(a.started() && b.started());
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.players() == 2; }));
    a.tell("status Playing");
    b.tell("status Playing");
    ASSERT_TRUE(waitFor(source, [](const auto& s) { return s && s->app == "org.mpris.MediaPlayer2.beta"; }));
    // Pausing is a change as well, so alpha takes the lead although beta is the one still playing.
    a.tell("status Paused");
    ASSERT_TRUE(waitFor(source, [](const auto& s) { return s && s->app == "org.mpris.MediaPlayer2.alpha"; }));
    // The instance suffix must not cost Spotify its first place.
    TestPlayer spotify(QStringLiteral("spotify.instance77"));
    ASSERT_TRUE(spotify.started());
    ASSERT_TRUE(waitFor(
        source, [](const auto& s) { return s && s->app == "org.mpris.MediaPlayer2.spotify.instance77"; }));
    // The count shows when beta's change has arrived. Without that wait the check below could pass
    // simply because the signal was still on its way.
    const auto changes = source.changes();
    b.tell("status Paused");
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.changes() > changes; }));
    EXPECT_EQ(source.current()->app, "org.mpris.MediaPlayer2.spotify.instance77");
}

TEST(NowPlayingBus, TransportHonoursWhatThePlayerAllows) {
    MprisNowPlaying source;
    TestPlayer player(QStringLiteral("tuloplayer"));
    ASSERT_TRUE(player.started());
    ASSERT_TRUE(PulseRig::waitUntil([&] { return source.players() == 1; }));
    const std::string app = "org.mpris.MediaPlayer2.tuloplayer";
    int answered = 0;
    source.send(app, platform::MediaCommand::playPause, [&] { ++answered; });
    EXPECT_TRUE(player.heard(QStringLiteral("PlayPause")));
    // Noted before the command, so the wait below ends once the source has learned that next is
    // not allowed.
    const auto changes = source.changes();
    player.tell("cannext 0");
    ASSERT_TRUE(PulseRig::waitUntil([&] { return answered == 1 && source.changes() > changes; }));
    // The player must not receive this one, yet its callback still has to run: the count reaches 3
    // further down. A caller waiting for the answer would otherwise hang.
    source.send(app, platform::MediaCommand::next, [&] { ++answered; });
    source.send(app, platform::MediaCommand::previous, [&] { ++answered; });
    // Previous was sent after next, so once it is heard, a forwarded next would have had its turn.
    EXPECT_TRUE(player.heard(QStringLiteral("Previous")));
    EXPECT_FALSE(player.heard(QStringLiteral("Next")));
    EXPECT_TRUE(PulseRig::waitUntil([&] { return answered == 3; }));
    ASSERT_TRUE(waitFor(source, [](const auto& s) { return s && !s->identity.empty(); }));
    source.raise(app);
    EXPECT_TRUE(player.heard(QStringLiteral("Raise")));
}

TEST(NowPlayingBus, TheModelShowsThePlayersTrackAndTheMeterHearsTheSink) {
    // Declared first so that it outlives the audio monitor and the model that use its sound
    // server.
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    MprisNowPlaying source;
    platform::PulseAudioMonitor audio;
    platform::FakeHaptics haptics;
    TuloConfig config;
    config.liveAudio = true;
    // The model gets no functions for art, icons or lyrics here; the track, the transport state
    // and the meter have to work without them.
    music::Music model(music::Music::Deps{
        base::QtScheduler::shared(), source, audio, haptics, [&] { return config; }, {}, {}, {}});
    TestPlayer player(QStringLiteral("tuloplayer"));
    ASSERT_TRUE(player.started());
    player.tell("meta Song\tArtist\tAlbum\t200000000\t");
    player.tell("status Playing");
    ASSERT_TRUE(PulseRig::waitUntil([&] {
        // The model learns of changes by polling, so it is asked again on each try until the
        // player's signals have come through.
        model.poll();
        return model.track() && model.playing();
    }));
    EXPECT_EQ(model.track()->title, "Song");
    ASSERT_TRUE(PulseRig::waitUntil([&] { return model.meter().isLive(); }));
    rig.playTone(440, 3);
    // The tone has to show up in the third band, and the check below wants it louder there than in
    // the last.
    ASSERT_TRUE(PulseRig::waitUntil([&] { return model.meter().read()[2] > 0.5f; }));
    const auto levels = model.meter().read();
    EXPECT_GT(levels[2], levels[5]);
    // With six bars for six bands each bar takes its own band, so bar 2 shows the band the tone is
    // in.
    EXPECT_GT(model.bars(std::chrono::system_clock::now(), 6)[2], 0.3);
    player.tell("status Stopped");
    ASSERT_TRUE(PulseRig::waitUntil([&] {
        model.poll();
        return !model.track();
    }));
    // Losing the track must also let go of the audio, even though the live setting is still on.
    EXPECT_FALSE(model.meter().busy());
}
