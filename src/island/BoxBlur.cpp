#include "island/BoxBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace BoxBlur {

namespace {

// One box pass over `count` pixels spaced `stride` apart in `src`, into the contiguous `dst`.
void pass(const std::uint32_t* src, int stride, std::uint32_t* dst, int count, int r) {
    const int window = 2 * r + 1;
    std::uint32_t a = 0, rr = 0, g = 0, b = 0;
    auto add = [&](std::uint32_t p) {
        a += p >> 24;
        rr += (p >> 16) & 0xff;
        g += (p >> 8) & 0xff;
        b += p & 0xff;
    };
    auto sub = [&](std::uint32_t p) {
        a -= p >> 24;
        rr -= (p >> 16) & 0xff;
        g -= (p >> 8) & 0xff;
        b -= p & 0xff;
    };
    for (int i = 0; i < std::min(r, count); ++i)
        add(src[i * stride]);
    // Rounded division by the window keeps the total alpha from drifting down pass by pass.
    const std::uint32_t half = static_cast<std::uint32_t>(window / 2);
    for (int i = 0; i < count; ++i) {
        const int in = i + r;
        if (in < count) add(src[in * stride]);
        dst[i] = ((a + half) / window) << 24 | ((rr + half) / window) << 16 | ((g + half) / window) << 8 |
                 ((b + half) / window);
        const int out = i - r;
        if (out >= 0) sub(src[out * stride]);
    }
}

} // namespace

int boxRadius(double sigma) {
    if (!(sigma > 0)) return 0;
    const double width = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    return std::max(1, static_cast<int>(std::lround((width - 1) / 2)));
}

void blur(QImage& image, double sigma) {
    const int r = boxRadius(sigma);
    if (r == 0 || image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    const int stride = static_cast<int>(image.bytesPerLine() / 4);
    auto* px = reinterpret_cast<std::uint32_t*>(image.bits());
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(w, h)));
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = px + static_cast<std::ptrdiff_t>(y) * stride;
            pass(row, 1, line.data(), w, r);
            std::copy_n(line.data(), w, row);
        }
        for (int x = 0; x < w; ++x) {
            pass(px + x, stride, line.data(), h, r);
            for (int y = 0; y < h; ++y)
                px[static_cast<std::ptrdiff_t>(y) * stride + x] = line[y];
        }
    }
}

} // namespace BoxBlur
