/*
 * Reads a picture when its path is set and keeps the decoded image, which each paint scales to
 * cover the item and clips to round corners. A file that can't be read leaves a null image, so
 * nothing is painted.
 */
#include "island/BadgeImage.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

BadgeImage::BadgeImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void BadgeImage::setSource(const QString& path) {
    if (path == source_) return;
    source_ = path;
    image_ = QImage();
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // A 4000 × 3000 photo is decoded at 341 × 256, its shorter side keeping 256 pixels; when
        // the size can't be told beforehand, the picture is decoded whole.
        const QSize full = reader.size();
        // Decode at badge size: a photo of many megapixels never needs more than this.
        if (full.isValid() && (full.width() > 256 || full.height() > 256))
            reader.setScaledSize(full.scaled(256, 256, Qt::KeepAspectRatioByExpanding));
        image_ = reader.read();
    }
    emit sourceChanged();
    update();
}

void BadgeImage::setRadius(double r) {
    if (r == radius_) return;
    radius_ = r;
    emit radiusChanged();
    update();
}

void BadgeImage::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const QRectF box = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(box, radius_, radius_);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->setClipPath(clip);
    const QSizeF fill = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - fill.width() / 2, box.center().y() - fill.height() / 2,
                        fill.width(), fill.height());
    painter->drawImage(target, image_);
}
