/*
 * Draws a character's face from the primitives that `FaceModel::face` returns. Blurring is the
 * costly part, so `paintFace` keeps the blurred glows and shadows in a `Cache` and repaints only
 * the sharp shapes and positions each time. The setters just store an input and ask for a repaint;
 * the cache compares its own key when painting. `render` runs the same path with a fresh cache.
 */
#include "companion/AvatarView.h"

#include "base/Text.h"
#include "island/BoxBlur.h"
#include "shell/style/HappyArc.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

using FaceModel::Primitive;
using FaceModel::Shape;

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

// The shape in its own frame, centred on the origin.
QPainterPath shapePath(const Primitive& p) {
    const QRectF r(-p.width / 2, -p.height / 2, p.width, p.height);
    QPainterPath path;
    switch (p.shape) {
    case Shape::ellipse:
        path.addEllipse(r);
        break;
    case Shape::capsule: {
        // Half the shorter side rounds the ends to full semicircles.
        const double radius = std::min(p.width, p.height) / 2;
        path.addRoundedRect(r, radius, radius);
        break;
    }
    case Shape::roundedRect:
        path.addRoundedRect(r, p.corner, p.corner);
        break;
    case Shape::happyArc:
        path = HappyArc::path(r);
        break;
    case Shape::smirk:
        path.moveTo(r.left(), r.center().y());
        // The control point lies one height below the frame to deepen the curve. At height 4 it
        // sits at y = 6, and the curve's midpoint reaches y = 2.5, just past the lower edge at 2.
        path.quadTo(QPointF(r.center().x(), r.bottom() + r.height()), QPointF(r.right(), r.top()));
        break;
    case Shape::ear:
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        break;
    }
    return path;
}

// Paints the element with its own centre at the painter's origin.
void paintShape(QPainter& painter, const Primitive& p, std::optional<QColor> solid = std::nullopt) {
    const QPainterPath path = shapePath(p);
    painter.save();
    painter.rotate(p.rotation);
    if (p.stroke) {
        QPen pen(solid.value_or(qcolor(p.fill)), *p.stroke, Qt::SolidLine, Qt::RoundCap, Qt::SvgMiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        // A solid colour overrides the gradient, so a shadow has one even colour.
        if (p.gradientBottom && !solid) {
            QLinearGradient g(QPointF(0, -p.height / 2), QPointF(0, p.height / 2));
            g.setColorAt(0, qcolor(p.fill));
            g.setColorAt(1, qcolor(*p.gradientBottom));
            painter.setBrush(g);
        } else {
            painter.setBrush(solid.value_or(qcolor(p.fill)));
        }
    }
    painter.drawPath(path);
    painter.restore();
}

// The blur radius of the layer this element needs; 0 means it is drawn sharp only. Its own blur
// wins over the shadow's.
double blurOf(const Primitive& p) {
    return p.blur > 0 ? p.blur : p.shadow ? p.shadow->radius : 0;
}

int marginFor(double sigma) {
    // A Gaussian has almost faded out at three sigma; two more pixels are spare. Sigma 7 gives 21
    // + 2 = 23.
    return int(std::ceil(3 * sigma)) + 2;
}

// The blurred element (or its shadow) on a transparent image centred on the element.
QImage blurredLayer(const Primitive& p) {
    const double sigma = blurOf(p);
    const int m = marginFor(sigma);
    // Half the diagonal, so the shape fits at any rotation. A 6 by 8 shape without a stroke has
    // reach 5; with sigma 2 the margin is 8 and the side 10 + 16 = 26.
    const double reach = std::hypot(p.width, p.height) / 2 + (p.stroke ? *p.stroke : 0);
    const int side = int(std::ceil(2 * reach)) + 2 * m;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the blur works on the image's pixels.
        QPainter q(&image);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(side / 2.0, side / 2.0);
        paintShape(q, p, p.shadow ? std::optional<QColor>(qcolor(p.shadow->color)) : std::nullopt);
    }
    BoxBlur::blur(image, sigma);
    return image;
}

} // namespace

AvatarView::AvatarView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    resize();
}

QString AvatarView::avatarId() const {
    return base::text::toQString(Avatars::id(avatar_));
}

void AvatarView::setAvatarId(const QString& id) {
    const Avatar a = Avatars::orTulo(base::text::fromQString(id));
    if (a == avatar_) return;
    avatar_ = a;
    emit inputsChanged();
    update();
}

void AvatarView::setSize(double v) {
    if (v == size_) return;
    size_ = v;
    // Only the size changes the item's extent, so the other setters skip this.
    resize();
    emit inputsChanged();
    update();
}

void AvatarView::setBass(double v) {
    if (v == bass_) return;
    bass_ = v;
    emit inputsChanged();
    update();
}

void AvatarView::setBlink(bool v) {
    if (v == blink_) return;
    blink_ = v;
    emit inputsChanged();
    update();
}

void AvatarView::resize() {
    const double side = canvasSide(size_);
    setImplicitWidth(side);
    setImplicitHeight(side);
}

double AvatarView::canvasSide(double s) {
    // Jax's brim reaches 0.61 s from the centre, Byte's light 0.605 s; the glows add their blur.
    return std::ceil(1.3 * s + 2 * marginFor(7));
}

void AvatarView::paintFace(QPainter& painter, QPointF centre, Avatar avatar, double s, double b, bool blink,
                           Cache& cache) {
    const std::vector<Primitive> prims = FaceModel::face(avatar, s, b, blink);
    // The bass is compared with its value at the last rebuild, not at the last frame, so small
    // steps add up: built at 0.50, a face at 0.51 reuses the layers and one at 0.53 rebuilds them.
    if (!cache.valid || cache.avatar != avatar || cache.size != s || cache.blink != blink ||
        std::abs(b - cache.bass) >= rebuildStep) {
        cache.layers.clear();
        // Layers follow the order of the primitives and skip the sharp ones; the drawing loop
        // below relies on that order.
        for (const Primitive& p : prims)
            if (blurOf(p) > 0) cache.layers.push_back(blurredLayer(p));
        cache.valid = true;
        cache.avatar = avatar;
        cache.size = s;
        cache.blink = blink;
        cache.bass = b;
        ++cache.rebuilds;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    std::size_t layer = 0;
    for (const Primitive& p : prims) {
        const QPointF at = centre + QPointF(p.dx, p.dy);
        // The n-th blurred primitive takes the n-th layer. The bound covers a bass change too
        // small for a rebuild that yields more blurred primitives than were cached.
        if (blurOf(p) > 0 && layer < cache.layers.size()) {
            const QImage& image = cache.layers[layer++];
            // The position comes from the current primitives, so a reused layer still moves with
            // the bass. The rotation is already in the image.
            painter.drawImage(at - QPointF(image.width() / 2.0, image.height() / 2.0), image);
            if (p.blur > 0) continue; // a glow is only its blur
        }
        painter.save();
        painter.translate(at);
        paintShape(painter, p);
        painter.restore();
    }
    painter.restore();
}

QImage AvatarView::render(Avatar avatar, double s, double b, bool blink) {
    const int side = int(canvasSide(s));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Cache cache;
    paintFace(painter, QPointF(side / 2.0, side / 2.0), avatar, s, b, blink, cache);
    return image;
}

void AvatarView::paint(QPainter* painter) {
    paintFace(*painter, QPointF(width() / 2, height() / 2), avatar_, size_, bass_, blink_, cache_);
}
