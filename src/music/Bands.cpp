/*
 * Turns a buffer of audio samples into meter levels from 0 to 1. Spectrum prepares the FFT plan,
 * window and band edges once; levels then windows the samples, transforms them and rates the peak
 * of each band. Its work buffers live in the plan and are overwritten by each call, so calls on
 * one Spectrum must not overlap. Smoothing is left to the caller.
 */
#include "music/Bands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <kiss_fftr.h>
#include <numbers>

namespace Bands {

std::vector<int> edges(int count, int bins, double sampleRate) {
    std::vector<int> out;
    if (count < 0 || bins < 2 || !(sampleRate > 0)) return out;
    const double top = std::min(sampleRate / 2, 12000.0);
    const double binWidth = sampleRate / (2.0 * bins);
    for (int i = 0; i <= count; ++i) {
        const double f = 40 * std::pow(top / 40, count == 0 ? 0.0 : double(i) / count);
        // With 512 bins at 48 kHz a bin is 46.875 Hz wide: 40 Hz falls in bin 0 and is raised to
        // 1, which keeps the constant part out, and 12000 Hz gives 256.
        out.push_back(std::clamp(int(f / binWidth), 1, bins - 1));
    }
    return out;
}

float smooth(float old, float next) {
    return next > old ? old + (next - old) * 0.6f : old + (next - old) * 0.18f;
}

struct Spectrum::Plan {
    kiss_fftr_cfg cfg = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    std::vector<kiss_fft_scalar> frame = std::vector<kiss_fft_scalar>(n);
    std::vector<kiss_fft_cpx> bins = std::vector<kiss_fft_cpx>(n / 2 + 1);
    ~Plan() { kiss_fftr_free(cfg); }
};

Spectrum::Spectrum() : plan_(std::make_unique<Plan>()), window_(n), edges_(edges(bandCount, n / 2, 48000)) {
    // The normalised Hann window: root mean square 1.
    for (int k = 0; k < n; ++k)
        window_[k] = float(0.8165 * (1 - std::cos(2 * std::numbers::pi * k / n)));
}

Spectrum::~Spectrum() = default;

std::optional<Levels> Spectrum::levels(const void* samples, std::size_t bytes) {
    if (!plan_->cfg || bytes < 260) return std::nullopt;
    // A short buffer fills only the start of the frame; the rest stays zero from the fill below.
    const std::size_t m = bytes > 4095 ? std::size_t(n) : bytes / 4;
    std::vector<kiss_fft_scalar>& frame = plan_->frame;
    std::fill(frame.begin(), frame.end(), 0.f);
    for (std::size_t k = 0; k < m; ++k) {
        float s = 0;
        // Copied bytewise because the buffer need not be aligned for float.
        std::memcpy(&s, static_cast<const char*>(samples) + 4 * k, 4);
        frame[k] = s * window_[k];
    }
    kiss_fftr(plan_->cfg, frame.data(), plan_->bins.data());
    // Twice the plain transform's magnitudes: the scale of the packed real FFT the constants
    // below were set for.
    const auto magnitude = [&](int k) { return 2 * std::hypot(plan_->bins[k].r, plan_->bins[k].i); };
    Levels out{};
    for (int i = 0; i < bandCount; ++i) {
        const int lo = edges_[i];
        // Equal edges still give one bin: 2 and 2 become the range 2 to 3.
        const int hi = std::min(std::max(edges_[i + 1], lo + 1), n / 2);
        double peak = 1e-7;
        if (lo < hi) {
            float top = 0;
            for (int k = lo; k < hi; ++k)
                top = std::max(top, magnitude(k));
            peak = double(top) / n + 1e-7;
        }
        // A peak of 0.01 is -40 dB: band 0 gets 18 / 50 = 0.36, and band 5, raised by 12.5, gets
        // 0.61. The 1e-7 floor keeps log10 away from zero.
        const double level = (20 * std::log10(peak) + 58 + 2.5 * i) / 50;
        out[i] = float(std::clamp(level, 0.0, 1.0));
    }
    return out;
}

} // namespace Bands
