/*
 * Draws the glow and rim by splitting the work into a costly part that depends on the shape and a
 * cheap part done per frame. build strokes and blurs the outline once and flattens the result into
 * a list of pixels, each with its angle, glow and rim coverage. render picks the masks for the
 * current strength, then colours the listed pixels from a table of one turn, so turning the halo
 * is only an offset into that table. The frame image is kept between calls and stays correct only
 * because it is cleared whenever the masks change.
 */
#include "island/HaloRenderer.h"

#include "island/BoxBlur.h"
#include "island/Halo.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// atan2 within a few thousandths of a radian, far cheaper than the library's.
double fastAtan2(double y, double x) {
    // The ratio of the smaller to the larger side is at most 1, where the polynomial is accurate;
    // the tests below unfold the result into the right octant. For y = 1, x = -1 the polynomial
    // gives about 0.785, and the negative x turns it into about 2.356, or 135 degrees.
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double mx = std::max(ax, ay);
    // At the exact centre the ratio would be 0 / 0.
    if (mx == 0) return 0;
    const double a = std::min(ax, ay) / mx;
    const double s = a * a;
    double r = ((-0.0464964749 * s + 0.15931422) * s - 0.327622764) * s * a + a;
    if (ay > ax) r = pi / 2 - r;
    if (x < 0) r = pi - r;
    if (y < 0) r = -r;
    return r;
}

} // namespace

void HaloRenderer::fillTable(const QList<QColor>& colors) {
    if (colors == tableColors_) return;
    tableColors_ = colors;
    const int n = static_cast<int>(colors.size());
    for (int i = 0; i < steps; ++i) {
        QColor c = Qt::transparent;
        if (n == 1) {
            c = colors[0];
        } else if (n > 1) {
            // Colours evenly spaced along one turn, in list order, interpolated in sRGB.
            const double t = static_cast<double>(i) / steps * (n - 1);
            // Keeps k + 1 inside the list. With three colours, t runs from 0 to just under 2 and
            // the middle entry is exactly the second colour. The last colour is approached at the
            // end of the turn and meets the first there, so a list without a seam has equal ends.
            const int k = std::min(static_cast<int>(t), n - 2);
            const double f = t - k;
            const QColor& a = colors[k];
            const QColor& b = colors[k + 1];
            c = QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * f),
                                 static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * f),
                                 static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * f),
                                 static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * f));
        }
        // Stored premultiplied, so render can fade a pixel by scaling all four channels alike.
        table_[static_cast<std::size_t>(i)] = qPremultiply(c.rgba());
    }
}

QRgb HaloRenderer::colorAt(double degreesClockwise, double startAngle, const QList<QColor>& colors) {
    fillTable(colors);
    // fmod keeps the sign: 10 degrees with a start of 30 gives -0.056, which becomes 0.944. The
    // min below catches a t that rounds up to 1.
    double t = std::fmod((degreesClockwise - startAngle) / 360.0, 1.0);
    if (t < 0) t += 1;
    return table_[static_cast<std::size_t>(std::min(steps - 1, static_cast<int>(t * steps)))];
}

// Frees the masks and the frame image; the colour table stays. The next render has to build its
// masks and allocate the image again.
void HaloRenderer::release() {
    cache_ = {};
    next_ = 0;
    drawn_ = 0;
    frame_ = QImage();
}

std::size_t HaloRenderer::heldBytes() const {
    std::size_t n = static_cast<std::size_t>(frame_.sizeInBytes());
    for (const Masks& m : cache_)
        n += m.pixels.capacity() * sizeof(Pixel);
    return n;
}

// Two slots are refilled in turn, and a hit does not change which goes next. A level that sways
// between two buckets therefore builds nothing, while three keys in rotation would build every
// time. The reference is good until its slot is refilled or released.
const HaloRenderer::Masks& HaloRenderer::masksFor(const Shape& shape, const QRectF& clip, int bucket,
                                                  qreal dpr) {
    for (const Masks& m : cache_)
        if (m.bucket == bucket && m.dpr == dpr && m.shape == shape && m.clip == clip) return m;
    Masks& m = cache_[static_cast<std::size_t>(next_)];
    next_ = 1 - next_;
    m.shape = shape;
    m.clip = clip;
    m.bucket = bucket;
    m.dpr = dpr;
    build(m);
    return m;
}

void HaloRenderer::build(Masks& m) {
    // A new number for each build lets render tell refilled masks from those it drew last, even in
    // the same slot.
    m.generation = ++builds_;
    m.pixels.clear();
    const double level = m.bucket / 20.0;
    // Only the widths are used here, so speed and time are 0; the opacities come from the real
    // level in render. Bucket 10 is level 0.5: glow width 8.5, blur 12.5, sigma 6.25 and a padding
    // of 4.25 + 18.75 = 23.
    const HaloModel::Frame widths = HaloModel::frame(true, std::max(level, 0.001), 0, 0);
    const QPainterPath outline =
        Halo::outlineFor(m.shape.rect, m.shape.topRadius, m.shape.bottomRadius, m.shape.topCorners);
    const double sigma = widths.glowBlur / 2; // the blur's radius reads as about two deviations
    const double pad = widths.glowWidth / 2 + 3 * sigma;
    const QRectF reach = outline.boundingRect().adjusted(-pad, -pad, pad, pad).intersected(m.clip);
    // Rounded out to whole device pixels, and the origin is taken back from the rounded corner, so
    // that both layers and the final image share one pixel grid.
    m.bounds = QRectF(reach.topLeft() * m.dpr, reach.size() * m.dpr).toAlignedRect();
    if (m.bounds.isEmpty()) return;
    const QPointF origin = QPointF(m.bounds.topLeft()) / m.dpr;

    // The glow at low resolution (a deviation of about two pixels there), blurred.
    const double scale = m.dpr * std::clamp(2.0 / (sigma * m.dpr), 0.2, 1.0);
    // The extra column and row give the interpolation below a neighbour at the far edges.
    const QSize lowSize(std::max(1, static_cast<int>(std::ceil(m.bounds.width() / m.dpr * scale))) + 1,
                        std::max(1, static_cast<int>(std::ceil(m.bounds.height() / m.dpr * scale))) + 1);
    QImage low(lowSize, QImage::Format_Alpha8);
    low.fill(0);
    {
        QPainter p(&low);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(scale, scale);
        p.translate(-origin);
        // Past its limit a plain mitre is cut off, not bevelled: at the shoulders' tips, where the
        // outline turns straight back, it would shoot a spike along the top edge.
        QPen pen(Qt::black, widths.glowWidth, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(5);
        p.strokePath(outline, pen);
    }
    BoxBlur::blur(low, sigma * scale);

    // The rim at full resolution.
    QImage rim(m.bounds.size(), QImage::Format_Alpha8);
    rim.fill(0);
    {
        QPainter p(&rim);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(m.dpr, m.dpr);
        p.translate(-origin);
        QPen pen(Qt::black, widths.rimWidth, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(5); // Qt counts from the join, half the usual ratio of 10
        p.strokePath(outline, pen);
    }

    // Angles are measured around the shape's own centre, not that of the bounds, which the clip
    // may have cut on one side.
    const QPointF centre = (m.shape.rect.center() - origin) * m.dpr;
    const double toLow = scale / m.dpr;
    const int lw = low.width(), lh = low.height();
    for (int y = 0; y < m.bounds.height(); ++y) {
        const uchar* rimLine = rim.constScanLine(y);
        // Maps pixel centres to pixel centres. With toLow 0.2, row 10 lands at 1.6, a mix of low
        // rows 1 and 2 with weight 0.6 on the second; row 0 lands at -0.4 and is clamped to low
        // row 0.
        const double ly = (y + 0.5) * toLow - 0.5;
        const int y0 = std::clamp(static_cast<int>(std::floor(ly)), 0, lh - 1);
        const int y1 = std::min(y0 + 1, lh - 1);
        const double fy = std::clamp(ly - y0, 0.0, 1.0);
        const uchar* l0 = low.constScanLine(y0);
        const uchar* l1 = low.constScanLine(y1);
        for (int x = 0; x < m.bounds.width(); ++x) {
            const double lx = (x + 0.5) * toLow - 0.5;
            const int x0 = std::clamp(static_cast<int>(std::floor(lx)), 0, lw - 1);
            const int x1 = std::min(x0 + 1, lw - 1);
            const double fx = std::clamp(lx - x0, 0.0, 1.0);
            const double g =
                (l0[x0] * (1 - fx) + l0[x1] * fx) * (1 - fy) + (l1[x0] * (1 - fx) + l1[x1] * fx) * fy;
            const auto glow = static_cast<std::uint8_t>(std::lround(std::min(g, 255.0)));
            const std::uint8_t r = rimLine[x];
            // The far tail of the blur is too faint to see: skip it.
            if (glow < 3 && r == 0) continue;
            double a =
                fastAtan2(y + 0.5 - centre.y(), x + 0.5 - centre.x()) * 180 / pi; // clockwise on screen
            if (a < 0) a += 360;
            // A tiny negative angle plus 360 can round to 360 itself; the modulo brings it back to
            // entry 0.
            const auto step = static_cast<std::uint16_t>(static_cast<int>(a / 360 * steps) % steps);
            // A premultiplied ARGB row is exactly its width of pixels, so this indexes the frame image.
            m.pixels.push_back({static_cast<std::uint32_t>(y * m.bounds.width() + x), step, glow, r});
        }
    }
}

void HaloRenderer::render(QPainter& painter, const Shape& shape, const QRectF& clip,
                          const HaloModel::Frame& frame, const QList<QColor>& colors) {
    if (!frame.visible || colors.isEmpty()) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The widths move in 20 steps so that masks can be reused, while opacity follows the exact
    // level: 0.52 uses bucket 10. The lower limit gives even the faintest visible level a mask.
    const int bucket = std::clamp(static_cast<int>(std::lround(frame.level * 20)), 1, 20);
    const Masks& m = masksFor(shape, clip, bucket, dpr);
    if (m.bounds.isEmpty()) return;
    fillTable(colors);
    // With unchanged masks each listed pixel is overwritten and the rest are already transparent,
    // so no clearing is needed. Other masks list other pixels, and without the fill the old ones
    // would stay visible.
    if (frame_.size() != m.bounds.size() || drawn_ != m.generation) {
        if (frame_.size() != m.bounds.size())
            frame_ = QImage(m.bounds.size(), QImage::Format_ARGB32_Premultiplied);
        frame_.fill(Qt::transparent);
    }
    drawn_ = m.generation;
    frame_.setDevicePixelRatio(dpr);

    // An angle just under 360 can round up to a full turn, which the modulo makes 0.
    const int rotation = static_cast<int>(std::lround(frame.angle / 360 * steps)) % steps;
    // Rim over glow: one coverage factor per pixel, k = rim + glow - rim x glow, in 0..256;
    // a premultiplied pixel scales two channels per multiply.
    const auto glowScale = static_cast<std::uint32_t>(std::lround(frame.glowOpacity * 256));
    const auto rimScale = static_cast<std::uint32_t>(std::lround(frame.rimOpacity * 256));
    auto* out = reinterpret_cast<QRgb*>(frame_.bits());
    // Adding steps minus the rotation subtracts it without going below zero; the mask in the loop
    // wraps the sum, which needs steps to be a power of two. A pixel whose angle equals the
    // rotation gets entry 0, the first colour.
    const std::uint32_t turn = static_cast<std::uint32_t>(steps - rotation);
    for (const Pixel& p : m.pixels) {
        const std::uint32_t g = (p.glow * glowScale + 128) >> 8;
        const std::uint32_t r = (p.rim * rimScale + 128) >> 8;
        // Full rim and glow at level 1 give r = 255, g = 191 and k = 256, which leaves the colour
        // unchanged. As k never passes 256, a channel's product stays within 16 bits and cannot
        // spill into its neighbour.
        const std::uint32_t k = r + g - ((r * g) >> 8);
        const QRgb c = table_[(p.angle + turn) & (steps - 1)];
        out[p.offset] =
            (((c & 0x00ff00ffu) * k >> 8) & 0x00ff00ffu) | (((c >> 8) & 0x00ff00ffu) * k & 0xff00ff00u);
    }
    // The image carries the device pixel ratio, so its position is given in logical units.
    painter.drawImage(QPointF(m.bounds.topLeft()) / dpr, frame_);
}
