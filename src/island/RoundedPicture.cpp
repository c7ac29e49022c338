/*
 * Loads a picture or a file's icon into memory and paints it clipped to a rounded rectangle. A new
 * path, mode or size runs reload, which fetches the image within the call; a new radius only
 * repaints, as it affects the clip alone.
 */
#include "island/RoundedPicture.h"

#include "shell/CaptureItem.h"
#include "shell/Icons.h"

#include <QPainter>
#include <QPainterPath>

RoundedPicture::RoundedPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedPicture::setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    emit pathChanged();
    // Runs after the signal, so a handler of pathChanged still sees the previous picture's loaded
    // state.
    reload();
}

void RoundedPicture::setFileIcon(bool on) {
    if (on == fileIcon_) return;
    fileIcon_ = on;
    emit fileIconChanged();
    reload();
}

void RoundedPicture::setRadius(double r) {
    if (r == radius_) return;
    radius_ = r;
    emit radiusChanged();
    update();
}

void RoundedPicture::geometryChange(const QRectF& next, const QRectF& old) {
    QQuickPaintedItem::geometryChange(next, old);
    // A mere move arrives here too and must not cause another decode.
    if (next.size() != old.size()) reload();
}

void RoundedPicture::reload() {
    const bool had = !image_.isNull();
    // Cleared first, so a failed read leaves nothing and not the previous picture.
    image_ = {};
    // An item without a size has no box to decode for; geometryChange comes back here once it gets
    // one.
    if (!path_.isEmpty() && width() > 0 && height() > 0) {
        if (fileIcon_) {
            CaptureItem item;
            item.kind = CaptureItem::Kind::file;
            item.path = path_.toStdString();
            if (auto icon = Icons::thumb(item)) image_ = *icon;
        } else {
            // Twice the item's size: sharp on a dense screen, small in memory.
            const QSize box(static_cast<int>(width() * 2), static_cast<int>(height() * 2));
            if (auto picture = Icons::readScaled(path_.toStdString(), box)) image_ = *picture;
        }
    }
    // Replacing one picture with another leaves loaded true and sends no signal; the repaint alone
    // shows it.
    if (had != !image_.isNull()) emit loadedChanged();
    update();
}

void RoundedPicture::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const QRectF bounds = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius_, radius_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(clip);
    // Cover the item, keeping the picture's shape, centred; the rest is cropped.
    const QSizeF size =
        QSizeF(image_.size())
            .scaled(bounds.size(), fileIcon_ ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    // In a 50 by 50 item a 200 by 100 picture becomes 100 by 50 and loses 25 on each side to the
    // clip. An icon of that shape becomes 50 by 25 and fits whole.
    const QRectF target(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter->drawImage(target, image_);
}
