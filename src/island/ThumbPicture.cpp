/*
 * Draws one picture taken from the cache, clipped to a rounded rectangle. A new path or kind goes
 * through reload, which drops the old picture, asks the cache and, for an image that is not ready,
 * waits for the ready signal to run reload again. Radius and inset affect the drawing alone, so
 * they just repaint.
 */
#include "island/ThumbPicture.h"

#include "island/ThumbCache.h"

#include <QPainter>
#include <QPainterPath>

namespace {
ThumbCache* chosen = nullptr;
ThumbCache& cache() {
    return chosen != nullptr ? *chosen : ThumbCache::shared();
}
} // namespace

void ThumbPicture::useCache(ThumbCache* c) {
    chosen = c;
}

ThumbPicture::ThumbPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ThumbPicture::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    emit pathChanged();
    reload();
}

void ThumbPicture::setImage(bool on) {
    if (on == image_) return;
    image_ = on;
    emit imageChanged();
    reload();
}

void ThumbPicture::setRadius(double r) {
    if (r == radius_) return;
    radius_ = r;
    emit radiusChanged();
    update();
}

void ThumbPicture::setInset(double inset) {
    if (inset == inset_) return;
    inset_ = inset;
    emit insetChanged();
    update();
}

void ThumbPicture::reload() {
    const bool had = loaded();
    picture_ = {};
    // Without this the wait for the previous path would stay connected, and each further miss
    // would add another.
    disconnect(waiting_);
    if (!path_.isEmpty()) {
        ThumbCache& c = cache();
        if (auto picture = c.thumb(path_.toStdString(), image_)) {
            picture_ = *picture;
        } else if (image_) {
            waiting_ = connect(&c, &ThumbCache::ready, this, &ThumbPicture::arrived);
        }
    }
    if (had != loaded()) emit loadedChanged();
    update();
}

void ThumbPicture::arrived(const QString& path) {
    if (path == path_) reload();
}

void ThumbPicture::paint(QPainter* painter) {
    if (picture_.isNull()) return;
    const QRectF bounds = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius_, radius_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    const QRectF box = image_ ? bounds : bounds.adjusted(inset_, inset_, -inset_, -inset_);
    // An image covers the box and the clip cuts the excess: 200 by 100 in a 50 by 50 item becomes
    // 100 by 50, starting at x = -25. An icon in a 74 by 74 item with inset 12 is fitted into 50
    // by 50.
    const QSizeF size =
        QSizeF(picture_.size())
            .scaled(box.size(), image_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter->drawImage(target, picture_);
}
