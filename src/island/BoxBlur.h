#pragma once
// A small separable box blur, three passes (close to a Gaussian), for the glows: QPainter has
// no blur of its own. Works in place on premultiplied ARGB; pixels beyond the edge count as
// transparent, so a glow fades out at the image's border instead of smearing.
#include <QImage>

namespace BoxBlur {

// The box radius whose three passes spread like a Gaussian of this standard deviation.
int boxRadius(double sigma);

// Blurs `image` (converted to Format_ARGB32_Premultiplied when needed) with three box passes.
void blur(QImage& image, double sigma);

} // namespace BoxBlur
