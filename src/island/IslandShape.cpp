/*
 * Builds the island's outline as a path and paints it, over a blurred silhouette when the shadow
 * shows. Setters that alter the shape go through changed(), which marks the cached silhouette
 * stale; opacity and fill only ask for a repaint. paint() rebuilds the silhouette when it is stale
 * or its size differs from the item's, and otherwise reuses it.
 */
#include "island/IslandShape.h"

#include "island/BoxBlur.h"

#include <QPainter>
#include <algorithm>

// The tests run in order of precedence: handle, then quiet, then open. A quiet band of 30 gets a
// bottom radius of 12.6; from about 34 up it stays at 14.
IslandOutline IslandOutline::forState(bool handle, bool quiet, bool open, double band) {
    if (handle) return {0, band / 2, band / 2, 0};
    if (quiet) return {6, std::min(0.42 * band, 14.0), 0, 0};
    if (open) return {14, 30, 0, 0.55};
    return {14, 26, 0, 0.55};
}

QPainterPath IslandShape::path(const QRectF& r, double topRadius, double bottomRadius, double topCorners) {
    QPainterPath p;
    if (r.width() <= 0 || r.height() <= 0) return p;
    if (topCorners > 0) {
        const double c = std::min(r.height() / 2, topCorners);
        p.addRoundedRect(r, c, c);
        return p;
    }
    // Each shoulder takes at most a quarter of the width, and the bottom corners then share what
    // is left between them. For 40 by 100 with radii 14 and 30, t becomes 10 and b drops from 30
    // to 10.
    const double t = std::max(0.0, std::min(r.width() / 4, topRadius));
    double b = std::max(0.0, std::min(r.height() / 2, bottomRadius));
    b = std::min(b, (r.width() - 2 * t) / 2);
    const double x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    p.moveTo(x0, y0);
    // The shoulder curves inwards: the outline has its full width only at the top edge and is
    // narrower by t on each side below it.
    p.quadTo(x0 + t, y0, x0 + t, y0 + t);
    p.lineTo(x0 + t, y1 - b);
    p.quadTo(x0 + t, y1, x0 + t + b, y1);
    p.lineTo(x1 - t - b, y1);
    p.quadTo(x1 - t, y1, x1 - t, y1 - b);
    p.lineTo(x1 - t, y0 + t);
    p.quadTo(x1 - t, y0, x1, y0);
    p.closeSubpath();
    return p;
}

IslandShape::IslandShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { shadowDirty_ = true; });
    connect(this, &QQuickItem::heightChanged, this, [this] { shadowDirty_ = true; });
}

void IslandShape::changed() {
    shadowDirty_ = true;
    emit outlineChanged();
    update();
}

void IslandShape::setTopRadius(double v) {
    if (v == topRadius_) return;
    topRadius_ = v;
    changed();
}
void IslandShape::setBottomRadius(double v) {
    if (v == bottomRadius_) return;
    bottomRadius_ = v;
    changed();
}
void IslandShape::setTopCorners(double v) {
    if (v == topCorners_) return;
    topCorners_ = v;
    changed();
}
// Leaves the silhouette valid, because it is stored at full strength and the opacity is applied
// while drawing. A fade therefore needs no new blur.
void IslandShape::setShadowOpacity(double v) {
    if (v == shadowOpacity_) return;
    shadowOpacity_ = v;
    emit outlineChanged();
    update();
}
void IslandShape::setFill(const QColor& c) {
    if (c == fill_) return;
    fill_ = c;
    emit outlineChanged();
    update();
}

QRectF IslandShape::outlineRect() const {
    return QRectF(sideMargin(), 0, std::max(0.0, width() - 2 * sideMargin()),
                  std::max(0.0, height() - bottomMargin()));
}

void IslandShape::paint(QPainter* painter) {
    const QRectF r = outlineRect();
    const QPainterPath outline = path(r, topRadius_, bottomRadius_, topCorners_);
    if (shadowOpacity_ > 0.001 && r.width() > 0) {
        if (shadowDirty_ || shadow_.size() != QSize(int(width()), int(height()))) {
            QImage img(QSize(int(width()), int(height())), QImage::Format_Alpha8);
            img.fill(0);
            QPainter sp(&img);
            sp.setRenderHint(QPainter::Antialiasing);
            // Moved down before the blur, which is why the bottom margin exceeds the side margin
            // by shadowDrop.
            sp.fillPath(outline.translated(0, shadowDrop), Qt::black);
            sp.end();
            BoxBlur::blur(img, shadowBlur / 2);
            shadow_ = img;
            shadowDirty_ = false;
        }
        // Save and restore keep the shadow's opacity from reaching the outline's fill below.
        painter->save();
        painter->setOpacity(shadowOpacity_);
        // Alpha8 draws as black with its alpha.
        painter->drawImage(QPointF(0, 0), shadow_);
        painter->restore();
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(outline, fill_);
}
