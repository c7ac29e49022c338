/*
 * Drives the music model through fakes and a hand-moved clock, and checks the bar arithmetic, the
 * artwork colour and the player clock on their own. In the fixture a test asks the model to poll,
 * answers the read with a player state, then looks at what the model shows. Art and lyric requests
 * are recorded with their callbacks, so a test decides when, in what order and with what result
 * they finish. Time moves when a test advances the clock, which makes positions and delays exact.
 */
#include "music/Music.h"

#include "music/MusicFakes.h"
#include "platform/PlayerClock.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using music::Music;
using namespace music_test;

namespace {

class MusicTest : public ::testing::Test {
protected:
    base::ManualScheduler clock;
    FakePlayers players;
    FakeAudio audio;
    platform::FakeHaptics haptics;
    TuloConfig config;
    // Holds each art request as its address and its unanswered callback. Calling `second` finishes
    // the download; passing nullopt makes it fail.
    std::vector<std::pair<std::string, std::function<void(Music::Image)>>> artFetches;
    // One lyric request as the model made it. `done` stays uncalled until a test answers, so late
    // and out-of-order answers can be played through.
    struct LyricsAsk {
        Music::Track track;
        bool secondRow;
        std::optional<std::string> playerLyrics;
        std::function<void(std::vector<LyricLine>)> done;
    };
    std::vector<LyricsAsk> lyricAsks;
    std::vector<std::string> iconAsks;
    // Declared last so that it is destroyed first, while the config and the request lists its
    // callbacks reach through `this` are still alive.
    std::unique_ptr<Music> music;

    void SetUp() override {
        // The config is handed over as a function returning a copy, so a test that changes
        // `config` halfway is seen at the model's next read, without building a new model.
        music = std::make_unique<Music>(
            Music::Deps{clock, players, audio, haptics, [this] { return config; },
                        [this](const std::string& url, std::function<void(Music::Image)> done) {
                            artFetches.emplace_back(url, std::move(done));
                        },
                        [this](const std::string& entry) -> Music::Image {
                            // Unlike art, the icon is answered at once; the list just counts the
                            // lookups.
                            iconAsks.push_back(entry);
                            QImage icon(8, 8, QImage::Format_ARGB32);
                            icon.fill(Qt::blue);
                            return icon;
                        },
                        [this](const Music::Track& t, bool second, std::optional<std::string> own,
                               std::function<void(std::vector<LyricLine>)> done) {
                            lyricAsks.push_back({t, second, std::move(own), std::move(done)});
                        }});
    }

    // One complete poll round: the model asks, then the fake delivers the state. Tests that need a
    // read left open or an empty answer call the two halves themselves.
    void show(const platform::PlayerState& s) {
        music->poll();
        players.answer(s);
    }
    // One opaque colour throughout, so the average over the image is that colour whatever the
    // sampling.
    static QImage solid(QColor c) {
        QImage i(4, 4, QImage::Format_ARGB32);
        i.fill(c);
        return i;
    }
};

} // namespace

TEST_F(MusicTest, APausedTrackShowsWithoutLiveItemAndItsClockStandsStill) {
    show(state("Song", "Paused", 42));
    ASSERT_TRUE(music->track());
    EXPECT_EQ(music->track()->title, "Song");
    EXPECT_FALSE(music->playing());
    EXPECT_FALSE(music->live());
    // Ten seconds pass while paused and the position must still be 42. The same wait while playing
    // would give 52.
    clock.advance(10);
    EXPECT_DOUBLE_EQ(music->elapsed(), 42);

    show(state("Song", "Playing", 42));
    // Playing from 42, three seconds later the model must say 45 without another answer from the
    // player.
    clock.advance(3);
    EXPECT_DOUBLE_EQ(music->elapsed(), 45);
    const auto live = music->live();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->id, "music");
    EXPECT_EQ(live->symbol, "music.note");
    EXPECT_EQ(live->text, "Song");
    EXPECT_EQ(live->detail, "Artist");
    EXPECT_EQ(live->priority, 5);
    // A tap on the live item goes to the player that owns the track, named by its full bus name.
    live->tap();
    EXPECT_EQ(players.raised, std::vector<std::string>{"org.mpris.MediaPlayer2.spotify"});
}

TEST_F(MusicTest, OnlyAChangeOfArtistOrTitleFetchesArtAndLyrics) {
    show(state("Song"));
    EXPECT_EQ(artFetches.size(), 1u);
    EXPECT_EQ(lyricAsks.size(), 1u);
    EXPECT_FALSE(lyricAsks[0].secondRow);
    // Title and artist stay the same while album and length change: the shown track must take the
    // new values, yet neither list of requests may grow.
    auto other = state("Song");
    other.album = "Other album";
    other.length = 210;
    show(other);
    EXPECT_EQ(music->track()->album, "Other album");
    EXPECT_EQ(music->track()->duration, 210);
    EXPECT_EQ(artFetches.size(), 1u);
    EXPECT_EQ(lyricAsks.size(), 1u);
}

TEST_F(MusicTest, BackToATrackReusesItsLyricsAndFetchesItsArtAgain) {
    show(state("A"));
    lyricAsks[0].done({{0, "a line"}});
    // B has no answer yet, so A's line must be gone at once and not stand under the wrong title.
    show(state("B"));
    EXPECT_TRUE(music->lyrics().empty());
    show(state("A"));
    EXPECT_EQ(music->lyrics(), (std::vector<LyricLine>{{0, "a line"}}));
    // Two requests for three track changes: the return to A is served from the kept answer. Art is
    // not kept that way, hence three fetches below.
    EXPECT_EQ(lyricAsks.size(), 2u);
    EXPECT_EQ(artFetches.size(), 3u);
    // B's search, answered late and empty, is cached without touching A.
    lyricAsks[1].done({});
    EXPECT_EQ(music->lyrics().size(), 1u);
    // An empty result counts as an answer too. Going back to B must not search again, so the count
    // stays at 2.
    show(state("B"));
    EXPECT_EQ(lyricAsks.size(), 2u);
}

TEST_F(MusicTest, ArtworkForAnOlderTrackIsDropped) {
    show(state("A"));
    show(state("B"));
    // Index 0 is A's request, answered when B is already shown. Taking it would put the wrong
    // cover and colour on B.
    artFetches[0].second(solid(Qt::red));
    EXPECT_FALSE(music->art());
    EXPECT_EQ(music->artColor(), Color::white());
    // Index 1 belongs to the track on show, so both the picture and a colour drawn from it must
    // arrive.
    artFetches[1].second(solid(QColor(0, 0, 200)));
    ASSERT_TRUE(music->art());
    EXPECT_NE(music->artColor(), Color::white());
    // A failed download keeps what is shown.
    show(state("C"));
    artFetches[2].second(std::nullopt);
    EXPECT_TRUE(music->art());
}

TEST_F(MusicTest, WithoutSecureArtTheTileIsThePlayersIcon) {
    // The address is also made part of the title, so each pass is a new track. Without that the
    // later passes would count as the same track and ask for no icon.
    for (const char* url : {"", "http://art.test/a.jpg", "ftp://x/y", "not a url"}) {
        show(state(std::string("T") + url, "Playing", 0, "A", url));
        EXPECT_TRUE(music->art()) << url;
        // The icon is blue, yet the colour stays white: it is taken from artwork, not from the
        // player's icon.
        EXPECT_EQ(music->artColor(), Color::white()) << url;
    }
    EXPECT_TRUE(artFetches.empty());
    EXPECT_EQ(iconAsks.size(), 4u);
    // A local cover goes through the same fetch as a secure web address.
    show(state("F", "Playing", 0, "A", "file:///tmp/cover.png"));
    EXPECT_EQ(artFetches.size(), 1u);
}

TEST_F(MusicTest, LyricsArrivingWhilePlayingStartTheClock) {
    show(state("Song", "Playing", 4));
    EXPECT_FALSE(music->lyricClockRunning());
    lyricAsks[0].done({{0, ""}, {5, "first"}, {6, "second"}});
    EXPECT_TRUE(music->lyricClockRunning());
    // At 4 s the entry at 0 is current, since 4 + 0.25 is still short of 5. Its text is empty, so
    // there is a line index but no text, and the strip stays hidden.
    EXPECT_EQ(music->line(), 0u);
    EXPECT_FALSE(music->lyricText());
    EXPECT_FALSE(music->showsLyricStrip());
    clock.advance(0.8); // 4.8 + 0.25 is past the first line
    EXPECT_EQ(music->line(), 1u);
    EXPECT_EQ(music->lyricText(), "first");
    EXPECT_TRUE(music->showsLyricStrip());
    // The switch is read when the strip is asked for, so it works without a poll in between.
    config.lyrics = false;
    EXPECT_FALSE(music->showsLyricStrip());
    config.lyrics = true;
    // Pausing stops the lyric clock and hides the strip although a line with text is current at
    // 5.9 s.
    show(state("Song", "Paused", 5.9));
    EXPECT_FALSE(music->lyricClockRunning());
    EXPECT_FALSE(music->showsLyricStrip());
}

TEST_F(MusicTest, LyricsSettingOffAsksNothingUntilTheNextTrack) {
    config.lyrics = false;
    show(state("A"));
    // Whether to ask for lyrics is decided when the track changes. Turning the setting on and
    // polling the same track must therefore ask nothing; B is the next chance.
    config.lyrics = true;
    show(state("A"));
    EXPECT_TRUE(lyricAsks.empty());
    show(state("B"));
    EXPECT_EQ(lyricAsks.size(), 1u);
}

TEST_F(MusicTest, TransportPollsAQuarterSecondAfterThePlayerAnswered) {
    music->playPause();
    EXPECT_TRUE(players.sent.empty()); // nothing shown, nothing sent
    show(state("Song"));
    music->next();
    ASSERT_EQ(players.sent.size(), 1u);
    EXPECT_EQ(players.sent[0].second, platform::MediaCommand::next);
    EXPECT_EQ(haptics.performed.size(), 1u);
    // The quarter second counts from the player's answer, not from the button. A whole second
    // without that answer must start no read.
    clock.advance(1);
    EXPECT_TRUE(players.reads.empty());
    players.sendDone[0]();
    // 0.24 s is just short of the delay; the next 0.01 s completes 0.25 and brings the read.
    clock.advance(0.24);
    EXPECT_TRUE(players.reads.empty());
    clock.advance(0.01);
    EXPECT_EQ(players.reads.size(), 1u);
    // A poll in flight then makes the next one do nothing.
    music->previous();
    players.sendDone[1]();
    clock.advance(0.25);
    EXPECT_EQ(players.reads.size(), 1u);
}

TEST_F(MusicTest, MusicOffFreezesEverything) {
    show(state("Song"));
    config.music = false;
    EXPECT_FALSE(music->live());
    // With music off a poll sends no read, so no answer can come to change or clear the track,
    // which stays as it was.
    music->poll();
    EXPECT_TRUE(players.reads.empty());
    EXPECT_TRUE(music->track());
    EXPECT_FALSE(music->showsLyricStrip());
}

TEST_F(MusicTest, ThePlayerLeavingClearsAllButTheColour) {
    show(state("Song"));
    lyricAsks[0].done({{0, "x"}});
    artFetches[0].second(solid(Qt::red));
    // Remembered before the clearing, because the colour is the one value that must outlive the
    // track.
    const Color colour = music->artColor();
    // Both ways a player can go: no answer at all, and an answer whose status is Stopped. The
    // track is shown again before each so there is something to clear.
    for (const auto& gone :
         {std::optional<platform::PlayerState>(), std::optional(state("Song", "Stopped"))}) {
        show(state("Song"));
        music->poll();
        players.answer(gone);
        EXPECT_FALSE(music->track());
        EXPECT_FALSE(music->playing());
        EXPECT_TRUE(music->lyrics().empty());
        EXPECT_FALSE(music->line());
        EXPECT_FALSE(music->art());
        EXPECT_FALSE(music->lyricClockRunning());
        EXPECT_EQ(music->artColor(), colour);
    }
}

TEST_F(MusicTest, TheMeterRunsOnlyWhilePlayingWithLiveAudio) {
    show(state("Song"));
    EXPECT_TRUE(audio.starts.empty());
    config.liveAudio = true;
    // The same track again: the setting is looked at on the poll, so live audio starts without a
    // track change.
    show(state("Song"));
    ASSERT_EQ(audio.starts.size(), 1u);
    audio.succeed(0);
    EXPECT_TRUE(music->meter().isLive());
    show(state("Song", "Paused"));
    // Pausing must both end the live state and close the stream, which is why the stream count is
    // checked as well.
    EXPECT_FALSE(music->meter().isLive());
    EXPECT_EQ(audio.streams, 0);
}

TEST_F(MusicTest, ClearStopsAMeterThatStartedInTheRace) {
    config.liveAudio = true;
    show(state("Song"));
    // The start was requested by the show above and is still unanswered. The clearing has to
    // withdraw the wish, so that the late success at index 0 leaves no stream open.
    music->poll();
    players.answer(std::nullopt); // cleared while the start is under way
    EXPECT_FALSE(music->meter().busy());
    audio.succeed(0);
    EXPECT_FALSE(music->meter().isLive());
    EXPECT_EQ(audio.streams, 0);
    // With nothing shown, a meter that got going anyway is stopped by the next empty answer.
    music->meter().want(true);
    audio.succeed(1);
    ASSERT_TRUE(music->meter().isLive());
    // There is no track left to clear here, so the stop must not depend on one having been shown.
    music->poll();
    players.answer(std::nullopt);
    EXPECT_FALSE(music->meter().busy());
    EXPECT_EQ(audio.streams, 0);
}

TEST_F(MusicTest, TheSecondRowAsksWithThePlayersOwnText) {
    auto s = state("Song");
    // Another player than Spotify makes the request carry `secondRow`, along with the text that
    // player supplied.
    s.app = "org.mpris.MediaPlayer2.vlc";
    s.lyrics = "own words";
    show(s);
    ASSERT_EQ(lyricAsks.size(), 1u);
    EXPECT_TRUE(lyricAsks[0].secondRow);
    EXPECT_EQ(lyricAsks[0].playerLyrics, "own words");
    // A dotted instance suffix still belongs to Spotify, while a longer name that merely begins
    // the same way does not.
    EXPECT_TRUE(Music::isSpotify("org.mpris.MediaPlayer2.spotify.instance4321"));
    EXPECT_FALSE(Music::isSpotify("org.mpris.MediaPlayer2.spotifyd"));
}

TEST(MusicBars, LiveBarsTakeBandsByIntegerDivision) {
    const Bands::Levels levels{0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    struct Case {
        int count;
        std::vector<double> bars;
    };
    // Bar i takes band i * 6 / count, rounded down. With 4 bars that is 0, 1, 3, 4, so bands 2 and
    // 5 are skipped; with 7 it is 0, 0, 1, 2, 3, 4, 5, so the first band appears twice. A count of
    // 0 gives an empty list.
    const Case cases[] = {{0, {}},
                          {4, {0, 0.1, 0.3, 0.4}},
                          {5, {0, 0.1, 0.2, 0.3, 0.4}},
                          {6, {0, 0.1, 0.2, 0.3, 0.4, 0.5}},
                          {7, {0, 0, 0.1, 0.2, 0.3, 0.4, 0.5}}};
    for (const Case& c : cases) {
        const auto got = music::liveBars(levels, c.count);
        ASSERT_EQ(got.size(), c.bars.size()) << c.count;
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.bars[i], 1e-6) << c.count << " bar " << i;
    }
}

TEST(MusicBars, TheSyntheticPulseStaysInRangeAndDependsOnTimeAndIndexOnly) {
    // Started at the opposite ends, so the first sample replaces both.
    double low = 1, high = 0;
    for (double t = 0; t < 20; t += 0.0137) {
        const auto bars = music::syntheticBars(8e8 + t, 7);
        ASSERT_EQ(bars.size(), 7u);
        for (double b : bars) {
            low = std::min(low, b);
            high = std::max(high, b);
        }
        // A bar must not depend on how many are drawn: four bars equal the first four of seven,
        // compared exactly.
        EXPECT_EQ(music::syntheticBars(8e8 + t, 4), std::vector<double>(bars.begin(), bars.begin() + 4));
    }
    // 0.12 is the floor, reached when the beat and both waves are at 0. The first two bars could
    // add up to 0.12 + 0.55 + 0.35 + 0.2 = 1.22, hence the cap at 1. The next two checks make sure
    // the range is really used.
    EXPECT_GE(low, 0.12);
    EXPECT_LE(high, 1.0);
    EXPECT_LT(low, 0.2);
    EXPECT_GT(high, 0.9);
    // The formula itself, at moments of different seconds in any order.
    for (double t : {1234.567, 98.25, 1234.9, 5e5 + 0.125, 1234.1}) {
        const auto bars = music::syntheticBars(t, 6);
        // Two beats a second: the sine has a period of half a second. Its negative half is cut to
        // 0 before the power, since an even power would turn it into a second beat. At 500000.125
        // the sine is 1, the peak.
        const double beat = std::pow(std::max(std::sin(4 * std::numbers::pi * t), 0.0), 6);
        for (int i = 0; i < 6; ++i) {
            const double direct = 0.12 + (i < 2 ? 0.55 : 0.25) * beat +
                                  0.35 * (std::sin(1.3 * i + t * (1.7 * i + 3.1)) + 1) / 2 +
                                  0.2 * (std::sin(t * (2.9 * i + 7.3) + i) + 1) / 2;
            EXPECT_NEAR(bars[std::size_t(i)], std::min(direct, 1.0), 1e-9) << t << " bar " << i;
        }
    }
    // At t = 0 there is no beat: bar 0 is 0.12 + 0.35 / 2 + 0.2 / 2.
    EXPECT_NEAR(music::syntheticBars(0, 1)[0], 0.12 + 0.175 + 0.1, 1e-12);
}

TEST_F(MusicTest, BarsFollowTheMeterOnlyWhileItRuns) {
    const auto at = clock.now();
    EXPECT_EQ(music->bars(at, 5).size(), 5u);
    EXPECT_GE(music->bars(at, 5)[0], 0.12);
    config.liveAudio = true;
    show(state("Song"));
    audio.succeed(0);
    // The synthetic bars cannot go below 0.12, so zeros prove that the bars now come from the
    // meter, whose levels are still 0.
    EXPECT_EQ(music->bars(at, 4), std::vector<double>(4, 0.0));
    EXPECT_TRUE(music->bars(at, 0).empty());
}

TEST(MusicArtColour, AverageBoostsSaturationAndBrightness) {
    struct Case {
        QColor pixel;
        Color expected;
    };
    // Saturation gains 0.15 up to 1 and brightness is lifted to 0.85 where it is lower. For grey
    // that gives red 0.85 and the other two 0.85 * (1 - 0.15) = 0.7225.
    const Case cases[] = {
        {QColor(128, 128, 128), {0.85, 0.7225, 0.7225, 1}}, // grey: hue 0, saturation 0.15
        {QColor(0, 0, 0), {0.85, 0.7225, 0.7225, 1}},
        {QColor(255, 0, 0), {1, 0, 0, 1}},
        {QColor(0, 0, 100), {0, 0, 0.85, 1}},
    };
    for (const Case& c : cases) {
        QImage i(3, 3, QImage::Format_ARGB32);
        i.fill(c.pixel);
        const Color got = Music::average(i);
        EXPECT_NEAR(got.r, c.expected.r, 1e-3) << c.pixel.name().toStdString();
        EXPECT_NEAR(got.g, c.expected.g, 1e-3) << c.pixel.name().toStdString();
        EXPECT_NEAR(got.b, c.expected.b, 1e-3) << c.pixel.name().toStdString();
    }
    // An image without pixels has no average, so the answer is plain white.
    EXPECT_EQ(Music::average(QImage()), Color::white());
    // Half red, half clear: the clear half counts as black, as one premultiplied pixel would.
    QImage half(2, 1, QImage::Format_ARGB32);
    half.setPixelColor(0, 0, QColor(255, 0, 0));
    half.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    // The average red is 0.5, lifted to 0.85. Leaving the clear pixel out would average to full
    // red and give 1.
    EXPECT_NEAR(Music::average(half).r, 0.85, 1e-3);
}

TEST(PlayerClock, EstimatesBetweenReportsAndKeepsItAgainstZeroAnswers) {
    platform::PlayerClock c;
    c.setPlaying(true, 10);
    c.reported(30, 10, false);
    // Reported 30 at time 10, so 2.5 s later it is 32.5.
    EXPECT_DOUBLE_EQ(c.estimate(12.5), 32.5);
    c.reported(0, 14, false); // a player that answers 0 for a playing track
    // The 0 at time 14 was ignored, so the count still runs from the report at 10: 30 + 5.
    EXPECT_DOUBLE_EQ(c.estimate(15), 35);
    c.reported(0, 15, true); // a seek to the start is real
    EXPECT_DOUBLE_EQ(c.estimate(16), 1);
    // The position reached so far, 1 at time 16, must be settled before the new rate counts. One
    // second at double rate then gives 3; applying the rate back to the seek would give 4.
    c.setRate(2, 16);
    EXPECT_DOUBLE_EQ(c.estimate(17), 3);
    c.setPlaying(false, 17);
    EXPECT_DOUBLE_EQ(c.estimate(100), 3);
    // A new track drops the held position. Without this the 3 would survive, and a 0 from the new
    // track could be taken for a false answer.
    c.trackChanged(100);
    EXPECT_DOUBLE_EQ(c.estimate(200), 0);
    c.setPlaying(true, 200);
    c.reported(0, 200, false); // a fresh track at 0 is taken as it is
    // The rate of 2 outlives both the pause and the track change, so one second counts as two.
    EXPECT_DOUBLE_EQ(c.estimate(201), 2);
}
