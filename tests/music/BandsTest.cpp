/*
 * Pins down the path from raw samples to six band levels: where the bands' bin edges fall, how a
 * level moves from one buffer to the next, which samples of a buffer count, and which band a tone
 * lights. Each spectrum check synthesises its own input, so the expected band follows from the
 * tone's frequency.
 */
#include "music/Bands.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

TEST(Bands, EdgesAreLogarithmicFromFortyHertz) {
    // With 512 bins up to 24000 Hz a bin is 46.875 Hz wide, so the last edge, 256, is 12000 Hz.
    // The 40 Hz start would round down to bin 0 and is raised to 1.
    EXPECT_EQ(Bands::edges(6, 512, 48000), (std::vector<int>{1, 2, 5, 14, 38, 98, 256}));
    // A low rate tops out at its own Nyquist frequency; edges stay inside 1...bins - 1.
    EXPECT_EQ(Bands::edges(2, 512, 8000), (std::vector<int>{5, 51, 511}));
}

TEST(Bands, SmoothRisesFastAndFallsSlowly) {
    // A rise covers 60% of the gap in one step; a fall keeps 82% of the old level.
    EXPECT_FLOAT_EQ(Bands::smooth(0, 1), 0.6f);
    EXPECT_FLOAT_EQ(Bands::smooth(1, 0), 0.82f);
    EXPECT_FLOAT_EQ(Bands::smooth(0.4f, 0.4f), 0.4f);
}

namespace {

std::vector<float> tone(double hertz, double amplitude, std::size_t count = 1024) {
    std::vector<float> s(count);
    for (std::size_t k = 0; k < count; ++k)
        s[k] = float(amplitude * std::sin(2 * std::numbers::pi * hertz * double(k) / 48000));
    return s;
}

bool anyAboveZero(const Bands::Levels& l) {
    for (float v : l)
        if (v > 0) return true;
    return false;
}

} // namespace

TEST(Bands, SpectrumUsesAtMostTheFirst1024SamplesOfBuffersFrom260Bytes) {
    Bands::Spectrum spectrum;
    std::vector<float> none(2048, 0.f);
    EXPECT_FALSE(spectrum.levels(none.data(), 259).has_value());
    struct Case {
        std::size_t bytes;
        std::size_t lastUsed;
    };
    // Whole floats count: 263 bytes hold 65 samples, so index 64 is the last and three bytes are
    // ignored. 8192 bytes hold 2048 samples, yet nothing after index 1023 is used.
    const Case cases[] = {{260, 64}, {263, 64}, {4095, 1022}, {4096, 1023}, {8192, 1023}};
    for (const Case& c : cases) {
        std::vector<float> in(2048, 0.f), out(2048, 0.f);
        in[c.lastUsed] = 1e7f;
        out[c.lastUsed + 1] = 1e7f;
        const auto used = spectrum.levels(in.data(), c.bytes);
        const auto unused = spectrum.levels(out.data(), c.bytes);
        ASSERT_TRUE(used && unused) << c.bytes;
        EXPECT_TRUE(anyAboveZero(*used)) << c.bytes;
        EXPECT_FALSE(anyAboveZero(*unused)) << c.bytes;
    }
}

TEST(Bands, SilenceIsZeroAndATonesBandStandsOut) {
    Bands::Spectrum spectrum;
    std::vector<float> quiet(1024, 0.f);
    EXPECT_EQ(*spectrum.levels(quiet.data(), 4096), Bands::Levels{});
    // 440 Hz is in band 2 (bins 5 to 13); a half-scale tone sits near the top of its range.
    const auto a = tone(440, 0.5);
    const auto l = *spectrum.levels(a.data(), 4096);
    EXPECT_GT(l[2], 0.9f);
    EXPECT_LT(l[0], l[2] - 0.3f);
    EXPECT_LT(l[5], l[2] - 0.3f);
    // A full-scale 3 kHz tone lights band 4 instead.
    const auto high = tone(3000, 1);
    const auto h = *spectrum.levels(high.data(), 4096);
    EXPECT_GT(h[4], h[2]);
}
