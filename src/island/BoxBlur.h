#pragma once
// A small separable box blur, three passes (close to a Gaussian), for the glows: QPainter has
// no blur of its own. Works in place, one channel plane at a time; pixels beyond the edge count
// as transparent, so a glow fades out at the image's border instead of smearing.
#include <QImage>
#include <cstdint>

namespace BoxBlur {

// The box radius whose three passes spread like a Gaussian of this standard deviation.
int boxRadius(double sigma);

// Blurs one 8-bit plane of `width` x `height` values, rows `stride` bytes apart.
void blurPlane(std::uint8_t* data, int width, int height, int stride, double sigma);

// Blurs an Alpha8 image, or any other image as premultiplied ARGB (converted when needed).
void blur(QImage& image, double sigma);

} // namespace BoxBlur
