/*
 * Drives the meter by hand through a fake sound server: the test asks for a stream, completes or
 * refuses the start, and then pushes sample buffers through the stored callback. The checks follow
 * the meter from starting to live to stopped, and look at both its levels and the number of
 * captures still alive.
 */
#include "music/Meter.h"

#include "music/MusicFakes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using music::Meter;
using music_test::FakeAudio;

namespace {

std::vector<float> tone440() {
    std::vector<float> s(1024);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(k) / 48000));
    return s;
}

// Picks the stream by the order in which it was started, so a test can also send sound through an
// outdated one. The callback takes a size in bytes, not samples.
void feed(FakeAudio& audio, std::size_t start, const std::vector<float>& samples) {
    audio.starts.at(start).buffer(samples.data(), samples.size() * sizeof(float));
}

} // namespace

TEST(Meter, OneStreamHoweverOftenItIsWanted) {
    FakeAudio audio;
    Meter meter(audio);
    meter.want(false);
    EXPECT_TRUE(audio.starts.empty());
    meter.want(true);
    meter.want(true);
    EXPECT_TRUE(meter.isStarting());
    audio.succeed(0);
    meter.want(true);
    EXPECT_EQ(audio.starts.size(), 1u);
    EXPECT_TRUE(meter.isLive());
    EXPECT_EQ(audio.streams, 1);
    meter.want(false);
    EXPECT_FALSE(meter.isLive());
    EXPECT_EQ(audio.streams, 0);

    audio.server = false;
    meter.want(true);
    // Without a server no start is attempted, so the count stays at one.
    EXPECT_EQ(audio.starts.size(), 1u);
}

TEST(Meter, AStartOvertakenByAStopEndsItsStreamAtOnce) {
    for (bool byWant : {true, false}) {
        FakeAudio audio;
        Meter meter(audio);
        meter.want(true);
        if (byWant)
            meter.want(false);
        else
            meter.stop();
        EXPECT_FALSE(meter.busy());
        // The old start succeeds after it was given up. The meter must drop the capture it is
        // handed, which brings the stream count back to 0.
        audio.succeed(0);
        EXPECT_FALSE(meter.isLive()) << byWant;
        EXPECT_EQ(audio.streams, 0) << byWant;
        // A later start is not confused with the old one.
        meter.want(true);
        audio.succeed(1);
        EXPECT_TRUE(meter.isLive());
        // Sound from the first stream must not reach the levels, although a second stream is live
        // by now.
        feed(audio, 0, tone440());
        EXPECT_EQ(meter.read(), Bands::Levels{});
    }
}

TEST(Meter, LevelsRiseWithSoundFallWithSilenceAndStopZeroesThem) {
    FakeAudio audio;
    Meter meter(audio);
    meter.want(true);
    feed(audio, 0, tone440()); // before the stream is up: not counted
    EXPECT_EQ(meter.read(), Bands::Levels{});
    audio.succeed(0);
    feed(audio, 0, tone440());
    const Bands::Levels loud = meter.read();
    EXPECT_GT(loud[2], 0.5f);
    const std::vector<float> quiet(1024, 0.f);
    feed(audio, 0, quiet);
    Bands::Levels after = meter.read();
    // Silence has the target 0, so each quiet buffer leaves 82% of the level. Reading changes
    // nothing, which is why the loop below can read six times.
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(after[i], loud[i] * 0.82f) << i;
    feed(audio, 0, quiet);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(meter.read()[i], after[i] * 0.82f) << i;
    // Too short a buffer holds the levels.
    after = meter.read();
    audio.starts[0].buffer(quiet.data(), 259);
    EXPECT_EQ(meter.read(), after);
    meter.stop();
    EXPECT_EQ(meter.read(), Bands::Levels{});
}

TEST(Meter, AStreamThatEndsOrFailsKeepsTheLevels) {
    FakeAudio audio;
    Meter meter(audio);
    meter.want(true);
    audio.succeed(0);
    feed(audio, 0, tone440());
    const Bands::Levels kept = meter.read();
    audio.starts[0].ended();
    EXPECT_FALSE(meter.isLive());
    EXPECT_EQ(meter.read(), kept);
    EXPECT_EQ(audio.streams, 0);
    meter.want(true);
    audio.fail(1);
    EXPECT_FALSE(meter.busy());
    EXPECT_EQ(meter.read(), kept);
    meter.want(true);
    // Neither an ended stream nor a failed start blocks the next one: this is the third.
    EXPECT_EQ(audio.starts.size(), 3u);
}
