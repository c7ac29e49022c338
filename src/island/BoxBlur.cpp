#include "island/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BoxBlur {

namespace {

// Sums of a window stay below 2^14 (255 x 63); multiplying by ceil(2^20 / window) and shifting
// stands in for a division and is exact for every window up to 63 wide.
constexpr int shift = 20;
constexpr int maxRadius = 31;

std::uint32_t reciprocalOf(std::uint32_t window) {
    return ((1u << shift) + window - 1) / window;
}

// One horizontal pass over a row, `src` into `dst`.
void row(const std::uint8_t* src, std::uint8_t* dst, int w, int r, std::uint32_t rec, std::uint32_t half) {
    std::uint32_t sum = 0;
    for (int i = 0; i < std::min(r, w); ++i)
        sum += src[i];
    for (int i = 0; i < w; ++i) {
        if (i + r < w) sum += src[i + r];
        dst[i] = static_cast<std::uint8_t>(((sum + half) * rec) >> shift);
        if (i - r >= 0) sum -= src[i - r];
    }
}

// One vertical pass over the whole plane, row by row with a running sum per column, so memory is
// read in order and the inner loops vectorise.
void columns(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int r, std::uint32_t rec,
             std::uint32_t half, std::vector<std::uint32_t>& sums) {
    sums.assign(static_cast<std::size_t>(w), 0);
    std::uint32_t* s = sums.data();
    auto line = [&](int y) { return src + static_cast<std::ptrdiff_t>(y) * w; };
    for (int y = 0; y < std::min(r, h); ++y) {
        const std::uint8_t* in = line(y);
        for (int x = 0; x < w; ++x)
            s[x] += in[x];
    }
    for (int y = 0; y < h; ++y) {
        if (y + r < h) {
            const std::uint8_t* in = line(y + r);
            for (int x = 0; x < w; ++x)
                s[x] += in[x];
        }
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<std::uint8_t>(((s[x] + half) * rec) >> shift);
        if (y - r >= 0) {
            const std::uint8_t* old = line(y - r);
            for (int x = 0; x < w; ++x)
                s[x] -= old[x];
        }
    }
}

} // namespace

int boxRadius(double sigma) {
    if (!(sigma > 0)) return 0;
    const double width = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    return std::clamp(static_cast<int>(std::lround((width - 1) / 2)), 1, maxRadius);
}

void blurPlane(std::uint8_t* data, int w, int h, int stride, double sigma) {
    const int r = boxRadius(sigma);
    if (r == 0 || w <= 0 || h <= 0 || !data) return;
    const auto window = static_cast<std::uint32_t>(2 * r + 1);
    const std::uint32_t rec = reciprocalOf(window);
    const std::uint32_t half = window / 2;
    const auto pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    thread_local std::vector<std::uint8_t> a, b;
    thread_local std::vector<std::uint32_t> sums;
    a.resize(pixels);
    b.resize(pixels);
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<std::ptrdiff_t>(y) * stride, w,
                    a.data() + static_cast<std::ptrdiff_t>(y) * w);
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * w;
            row(a.data() + at, b.data() + at, w, r, rec, half);
        }
        columns(b.data(), a.data(), w, h, r, rec, half, sums);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(a.data() + static_cast<std::ptrdiff_t>(y) * w, w,
                    data + static_cast<std::ptrdiff_t>(y) * stride);
}

void blur(QImage& image, double sigma) {
    if (image.isNull() || boxRadius(sigma) == 0) return;
    const int w = image.width();
    const int h = image.height();
    if (image.format() == QImage::Format_Alpha8 || image.format() == QImage::Format_Grayscale8) {
        blurPlane(image.bits(), w, h, static_cast<int>(image.bytesPerLine()), sigma);
        return;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Each channel on its own plane; premultiplied channels stay at or below alpha because
    // every one of them is blurred by the same sums.
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int channel = 0; channel < 4; ++channel) {
        const int bit = 8 * channel;
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                plane[static_cast<std::size_t>(y) * w + x] = (line[x] >> bit) & 0xff;
        }
        blurPlane(plane.data(), w, h, w, sigma);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = (line[x] & ~(0xffu << bit)) |
                          std::uint32_t(plane[static_cast<std::size_t>(y) * w + x]) << bit;
        }
    }
}

} // namespace BoxBlur
