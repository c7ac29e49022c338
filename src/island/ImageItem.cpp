/*
 * Holds one image and paints it centred in the item; a different image requests a repaint.
 */
#include "island/ImageItem.h"

#include <QPainter>

ImageItem::ImageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ImageItem::setImage(const QImage& image) {
    // Compares data keys, not pixels, so an identical picture loaded separately counts as new.
    if (image.cacheKey() == image_.cacheKey()) return;
    image_ = image;
    emit imageChanged();
    update();
}

void ImageItem::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const QSizeF fit = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF r((width() - fit.width()) / 2, (height() - fit.height()) / 2, fit.width(), fit.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(r, image_);
}
