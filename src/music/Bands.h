#pragma once
// The meter's arithmetic: six logarithmic bands over a 1024-point spectrum of 48 kHz mono
// audio, each band's peak on a 50 dB scale, smoothed with a fast rise and a slow fall. Pure;
// `Spectrum` holds only what it computes once (the FFT plan and the window).
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace Bands {

// count + 1 FFT-bin edges, logarithmic from 40 Hz up to min(sampleRate / 2, 12 kHz).
std::vector<int> edges(int count, int bins, double sampleRate);
// Fast rise (0.6 of the way), slow fall (0.18 of the way).
float smooth(float old, float next);

inline constexpr int bandCount = 6;
using Levels = std::array<float, bandCount>;

// One buffer of mono 32-bit float samples in, six new levels out (before smoothing).
class Spectrum {
public:
    static constexpr int n = 1024;
    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // None for a buffer under 260 bytes; only the first 1024 samples count.
    std::optional<Levels> levels(const void* samples, std::size_t bytes);
    const std::vector<int>& bandEdges() const { return edges_; }

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
    std::vector<float> window_;
    std::vector<int> edges_;
};

} // namespace Bands
