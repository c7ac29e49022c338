/*
 * Builds the visiting character's picture and draws it centred on the item at the current pulse
 * and tilt. Painting takes the picture of the current pulse step, composed on first use, and for a
 * tilt a turned copy of it keyed by step and half degree. Both caches hold pictures of one avatar,
 * size and blink state; picture() empties them when one of these changes, so it has to run before
 * the turned copies are looked up.
 */
#include "companion/VisitFigure.h"

#include "island/BoxBlur.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

VisitFigure::VisitFigure(QQuickItem* parent) : AvatarView(parent) {}

QImage VisitFigure::compose(Avatar avatar, double size, double bass, bool blink) {
    const QImage face = AvatarView::render(avatar, size, bass, blink);
    // The shadow: the face's own outline filled with its colour, blurred, at half strength.
    QImage shadow(face.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        const Color t = Avatars::tint(avatar);
        QPainter p(&shadow);
        p.drawImage(0, 0, face);
        // SourceIn keeps the face's alpha as a stencil: an opaque pixel becomes the tint at alpha
        // 0.5, an empty one stays empty. The painter ends with this block, before the blur works
        // on the same pixels.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), QColor::fromRgbF(float(t.r), float(t.g), float(t.b), float(shadowOpacity)));
    }
    BoxBlur::blur(shadow, shadowRadius);
    QPainter p(&shadow);
    p.drawImage(0, 0, face);
    p.end();
    return shadow;
}

// An alpha of 2 or less counts as invisible, which drops the faintest rim of the blur. In an image
// 100 wide, cx is 50 and a pixel at x = 70 gives a reach of 21, so a side of at least 42; a fully
// transparent image gives 0.
int VisitFigure::contentSide(const QImage& image) {
    const QImage a = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int cx = a.width() / 2, cy = a.height() / 2;
    int reach = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(row[x]) > 2) reach = std::max({reach, std::abs(x - cx) + 1, std::abs(y - cy) + 1});
    }
    return 2 * reach;
}

void VisitFigure::setPulse(double v) {
    if (v == pulse_) return;
    pulse_ = v;
    // Rounded before it reaches the base class: 0.23 and 0.26 both set a bass of 0.25, and a
    // negative pulse counts as 0.
    setBass(std::lround(std::max(0.0, v) / bassStep) * bassStep);
    emit inputsChanged();
}

void VisitFigure::setTilt(double v) {
    if (v == tilt_) return;
    tilt_ = v;
    emit inputsChanged();
    update();
}

namespace {

// x * a + y * b per channel of two premultiplied pixels, a + b = 256.
inline quint32 mix(quint32 x, quint32 a, quint32 y, quint32 b) {
    // Two channels share one multiplication. Each has 16 bits of room, and because the weights add
    // up to 256 the largest sum, 255 * 256, still fits.
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    return (x & 0xff00ff00) | t;
}

} // namespace

QImage VisitFigure::turned(const QImage& image, double degrees, QPointF pivot) {
    // Premultiplied pixels can be averaged channel by channel without transparent neighbours
    // bleeding colour into the edge.
    const QImage src = image.format() == QImage::Format_ARGB32_Premultiplied
                           ? image
                           : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const int w = src.width(), h = src.height();
    const uchar* bits = src.constBits();
    const qsizetype stride = src.bytesPerLine();
    auto at = [&](int x, int y) -> quint32 {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return reinterpret_cast<const quint32*>(bits + y * stride)[x];
    };
    // The inverse turn in 16.16 fixed point: where each pixel's centre comes from.
    const double rad = degrees * M_PI / 180, c = std::cos(rad), s = std::sin(rad);
    const auto fixed = [](double v) { return std::int64_t(std::llround(v * 65536)); };
    const std::int64_t dxx = fixed(c), dyx = fixed(-s); // per step right
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        const double dx = 0.5 - pivot.x(), dy = y + 0.5 - pivot.y();
        // Each row starts from a fresh floating-point value, so the rounding error of the fixed
        // steps adds up over one row at most.
        std::int64_t sx = fixed(pivot.x() + c * dx + s * dy - 0.5);
        std::int64_t sy = fixed(pivot.y() - s * dx + c * dy - 0.5);
        for (int x = 0; x < w; ++x, sx += dxx, sy += dyx) {
            const int x0 = int(sx >> 16), y0 = int(sy >> 16);
            // -1 is let through because the right or lower neighbour can still lie inside;
            // whatever is outside reads as transparent, which softens the edge.
            if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) continue;
            // The shifts round down: a source x of -0.25 gives x0 = -1 and fx = 192, so column 0
            // gets three quarters of the weight.
            const quint32 fx = quint32((sx >> 8) & 0xff), fy = quint32((sy >> 8) & 0xff);
            const quint32 top = mix(at(x0, y0), 256 - fx, at(x0 + 1, y0), fx);
            const quint32 bottom = mix(at(x0, y0 + 1), 256 - fx, at(x0 + 1, y0 + 1), fx);
            row[x] = mix(top, 256 - fy, bottom, fy);
        }
    }
    return out;
}

double VisitFigure::side() const {
    if (sideSize_ != size() || sideAvatar_ != avatar()) {
        // The widest pulse reaches furthest.
        // Room for the widest tilt about the frame's bottom, which moves the face's centre too.
        side_ = contentSide(compose(avatar(), size(), 0.4, false)) + 12;
        sideSize_ = size();
        sideAvatar_ = avatar();
    }
    return side_;
}

int VisitFigure::step() const {
    return int(std::lround(std::max(0.0, bass()) / bassStep));
}

const QImage& VisitFigure::picture() {
    if (builtAvatar_ != avatar() || builtSize_ != size() || builtBlink_ != blink()) {
        steps_.clear();
        turns_.clear();
        builtAvatar_ = avatar();
        builtSize_ = size();
        builtBlink_ = blink();
    }
    // An integer key, so equal steps meet in the map whatever the rounding of the bass.
    const int n = step();
    auto it = steps_.find(n);
    if (it == steps_.end()) {
        it = steps_.emplace(n, compose(avatar(), size(), n * bassStep, blink())).first;
        ++rebuilds_;
    }
    return it->second;
}

void VisitFigure::paint(QPainter* painter) {
    const QImage& image = picture();
    const QPointF corner((width() - image.width()) / 2.0, (height() - image.height()) / 2.0);
    // A tilt of 3.2 rounds to turn 6 and is drawn at 3 degrees; under a quarter degree either way
    // the unturned picture serves.
    const int turn = int(std::lround(tilt_ / tiltStep));
    if (turn == 0) {
        painter->drawImage(corner, image);
        return;
    }
    const std::pair<int, int> key(step(), turn);
    auto it = turns_.find(key);
    if (it == turns_.end()) {
        if (turns_.size() >= turnsKept) turns_.clear();
        // The face's frame is 40 high and centred in the picture, so its bottom edge lies 20 below
        // the centre.
        const QPointF pivot(image.width() / 2.0, image.height() / 2.0 + 20);
        it = turns_.emplace(key, turned(image, turn * tiltStep, pivot)).first;
    }
    painter->drawImage(corner, it->second);
}
