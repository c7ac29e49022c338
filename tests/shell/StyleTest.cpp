// Colours from hex texts, the halo palettes and the shared spring.
#include "shell/style/Accent.h"
#include "shell/style/Look.h"
#include "shell/style/Spectrum.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Dividing by 255.0 keeps the arithmetic in doubles, so 0xFF becomes exactly 1.0 and 15 becomes
// 15/255 rather than 0. Alpha is fixed at 1.
Color rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

} // namespace

// The text is read as one integer whose low three bytes become red, green and blue. "#1FF5A5F"
// loses its leading 1 and leaves FF5A5F, "FFF" is 0x000FFF and so 0, 15, 255, and "-1" has its low
// 24 bits set, which is white. Text that is not one whole number within 64 bits gives the fallback
// colour instead of an error.
TEST(Color, HexReadsABase16Number) {
    const Color coral = rgb(0xFF, 0x5A, 0x5F);
    const Color fallback = rgb(0xC6, 0xB6, 0xFF);
    struct Case {
        const char* text;
        Color color;
    } cases[] = {
        {"#FF5A5F", coral},
        {"#ff5a5f", coral},
        {"FF5A5F", coral},
        {"  #FF5A5F\t ", coral},
        {"#1FF5A5F", coral}, // only the lowest 24 bits count
        {"+FF5A5F", coral},
        {"FFF", rgb(0, 15, 255)}, // a number, not a short form
        {"#0", rgb(0, 0, 0)},
        {"-1", rgb(255, 255, 255)}, // two's complement
        {"7FFFFFFFFFFFFFFF", rgb(255, 255, 255)},
        {"-8000000000000000", rgb(0, 0, 0)},
        {"8000000000000000", fallback}, // does not fit in 64 bits
        {"-8000000000000001", fallback},
        {"", fallback},
        {"#", fallback},
        {"#FG0000", fallback},
        {"##FF5A5F", fallback},
        {"\n#FF5A5F", fallback}, // line breaks are not trimmed
        {"#FF 5A5F", fallback},
        {"+", fallback},
        {"+-1", fallback},
        {"0x10", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Color::hex(c.text), c.color) << '"' << c.text << '"';
    // The build itself fails if parsing stops being constexpr. 0xFFF has 0xFF as its lowest byte,
    // hence a blue of exactly 1.0.
    static_assert(Color::hex("#FFF").b == 1.0); // usable in constant expressions
}

TEST(Color, ToQColorKeepsComponents) {
    const QColor q = toQColor({1, 90 / 255.0, 95 / 255.0, 0.5});
    EXPECT_EQ(q.red(), 255);
    EXPECT_EQ(q.green(), 90);
    EXPECT_EQ(q.blue(), 95);
    // QColor stores alpha in fixed steps, so 0.5 comes back only approximately, while the 8-bit
    // channels must match exactly.
    EXPECT_NEAR(q.alphaF(), 0.5, 1e-3);
}

TEST(Look, Constants) {
    EXPECT_EQ(Look::card(), Color::white(0.065));
    EXPECT_EQ(Look::line(), Color::white(0.09));
    EXPECT_EQ(Look::dim(), Color::white(0.58));
    EXPECT_EQ(Look::faint(), Color::white(0.38));
    EXPECT_EQ(Look::red(), rgb(0xFF, 0x5A, 0x5F));
    EXPECT_EQ(Look::green(), rgb(0x5B, 0xE3, 0xA0));
    EXPECT_EQ(Look::pink(), rgb(0xFF, 0x8F, 0xB8));
    // The overshoot test below repeats 0.42 and 0.84 as literals, so a change to the shared spring
    // has to be made there as well.
    EXPECT_EQ(Look::spring().response, 0.42);
    EXPECT_EQ(Look::spring().dampingFraction, 0.84);
    EXPECT_EQ(Look::spring().blendDuration, 0);
    EXPECT_EQ(Accent::color(), rgb(0xF2, 0xF2, 0xF7));
}

TEST(Spectrum, NamedIsExactAndCaseSensitive) {
    // Addresses are compared, not contents: a lookup must hand back the very palette object that
    // the accessor returns, never a copy.
    EXPECT_EQ(&Spectrum::named("ice"), &Spectrum::calm());
    EXPECT_EQ(&Spectrum::named("ember"), &Spectrum::warm());
    EXPECT_EQ(&Spectrum::named("mono"), &Spectrum::mono());
    // A wrong letter case, a leading space, the empty name and unknown names all end at the
    // colors() palette.
    for (const char* other : {"prism", "Ice", "ICE", " ice", "Mono", "", "sunset"}) {
        EXPECT_EQ(&Spectrum::named(other), &Spectrum::colors()) << other;
    }
}

TEST(Spectrum, PalettesCloseOnTheirFirstColour) {
    EXPECT_EQ(Spectrum::colors().size(), 7u);
    EXPECT_EQ(Spectrum::colors()[2], rgb(0xD4, 0x8C, 0xFF));
    EXPECT_EQ(Spectrum::warm().size(), 4u);
    EXPECT_EQ(Spectrum::calm()[2], rgb(255, 255, 255));
    EXPECT_EQ(Spectrum::mono(), (std::vector<Color>{Color::white(), Color::white(0.25), Color::white(),
                                                    Color::white(0.25), Color::white()}));
    for (const auto* p : {&Spectrum::colors(), &Spectrum::warm(), &Spectrum::calm(), &Spectrum::mono()}) {
        // Equal ends let a cycle through the list join up without a jump in colour.
        EXPECT_EQ(p->front(), p->back());
    }
}

TEST(Spring, FollowsTheDampedOscillatorEquation) {
    // x'' = -k (x - 1) - c x' with k = (2π/response)², c = 4π·ζ/response, checked by finite
    // differences for under-, critically and over-damped springs.
    for (const Spring s : {Look::spring(), Spring{0.3, 1.0, 0}, Spring{0.5, 1.6, 0}, Spring{1.0, 0.2, 0}}) {
        // For the shared spring this gives k = (2π/0.42)² ≈ 223.8 and c = 4π·0.84/0.42 ≈ 25.1.
        const double k = std::pow(2 * std::numbers::pi / s.response, 2);
        const double c = 4 * std::numbers::pi * s.dampingFraction / s.response;
        const double h = 1e-4;
        for (double t : {0.01, 0.05, 0.1, 0.2, 0.35, 0.6}) {
            const double x = s.value(t);
            // The smallest t, 0.01, is far larger than h, so t - h stays after the start and the
            // differences never straddle the flat stretch before time zero.
            const double v = (s.value(t + h) - s.value(t - h)) / (2 * h);
            const double a = (s.value(t + h) - 2 * x + s.value(t - h)) / (h * h);
            // Accelerations grow with k, so the tolerance is scaled by it to be equally strict for
            // fast and slow springs.
            EXPECT_NEAR(a, -k * (x - 1) - c * v, 1e-3 * k) << s.dampingFraction << " at " << t;
        }
        EXPECT_EQ(s.value(0), 0);
        EXPECT_EQ(s.value(-1), 0);
        // From rest the curve begins as k·t²/2, so this ratio is about k·t/2, or 0.00011 for the
        // shared spring. A nonzero starting speed would show up here undiminished.
        EXPECT_NEAR(s.value(1e-6) / 1e-6, 0, 1e-3); // starts at rest
        EXPECT_NEAR(s.value(20 * s.response), 1, 1e-6);
    }
}

TEST(Spring, SharedSpringOvershootsSlightlyAndSettles) {
    const Spring& s = Look::spring();
    double peak = 0;
    double peakAt = 0;
    for (double t = 0; t < 2; t += 0.0005) {
        // The scan step of 0.0005 is finer than the 1e-3 allowed for the peak time below.
        if (s.value(t) > peak) peak = s.value(t), peakAt = t;
    }
    // Overshoot of a damped spring: exp(-ζπ/√(1-ζ²)), at half the damped period.
    const double zeta = 0.84;
    // With ζ = 0.84 the root is about 0.543, which puts the overshoot near 0.0077 and the peak
    // near 0.387 seconds.
    EXPECT_NEAR(peak - 1, std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta)), 1e-4);
    EXPECT_NEAR(peakAt, 0.42 / 2 / std::sqrt(1 - zeta * zeta), 1e-3);

    const double settle = s.settleDuration();
    EXPECT_GT(settle, peakAt);
    EXPECT_LT(settle, 1.0);
    // Just before the settle time the curve is still outside the 0.001 band, and the loop below
    // shows it stays inside afterwards. Together they pin the last entry into the band, not merely
    // some later moment.
    EXPECT_GT(std::abs(1 - s.value(settle - 1e-6)), 0.001);
    for (double t = settle; t < 3; t += 0.0005)
        ASSERT_LE(std::abs(1 - s.value(t)), 0.001) << t;

    // Without overshoot the settle time is where the curve crosses the band.
    const Spring critical{0.42, 1.0, 0};
    const double cs = critical.settleDuration();
    // This curve rises to 1 from below, so it meets the band at its lower edge, 1 - 0.001.
    EXPECT_NEAR(critical.value(cs), 0.999, 1e-9);
}
