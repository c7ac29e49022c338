/*
 * Connects Qt's drag events to the reading rules in `DropRead`. Entering copies the data into
 * `entered_`, leaving discards it, and dropping moves it to `dropped_`, where the handler of
 * `dropped()` can read it through `items()`. The handler answers by setting `taken`, which decides
 * whether the drop event is accepted.
 */
#include "island/DropTarget.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <algorithm>
#include <optional>
#include <string>

DropTarget::DropTarget(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag a QQuickItem receives no drag events.
    setFlag(ItemAcceptsDrops, true);
}

void DropTarget::setKindValue(int kind) {
    // Any number other than Chip counts as Island.
    const Kind k = kind == Chip ? Chip : Island;
    if (k == kind_) return;
    kind_ = k;
    emit kindChanged();
}

void DropTarget::setContains(bool on) {
    if (on == containsDrag_) return;
    containsDrag_ = on;
    emit containsDragChanged();
}

DropRead::Result DropTarget::copy(const QMimeData& data, DropRead::Target target,
                                  const DropRead::Limits& limits) {
    DropRead::Offer offer;
    for (const QString& f : data.formats())
        offer.types.push_back(f.toStdString());
    // Qt offers a picture of its own drags as an image object rather than bytes.
    if (data.hasImage() &&
        std::find(offer.types.begin(), offer.types.end(), "application/x-qt-image") == offer.types.end())
        offer.types.emplace_back("application/x-qt-image");
    // The lambda holds references to the data and the limits, so the offer must not outlive this
    // call; `read` uses it up before returning.
    offer.data = [&data, &limits](const std::string& type) -> std::optional<std::string> {
        if (type == "application/x-qt-image") {
            const QImage image = qvariant_cast<QImage>(data.imageData());
            // Empty bytes, unlike no value, let `read` go on to the text types.
            if (image.isNull()) return std::string();
            // The bound holds before encoding too: a huge picture is never encoded at all.
            if (static_cast<std::size_t>(image.sizeInBytes()) > limits.imageBytes) return std::nullopt;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return png.toStdString();
        }
        const QByteArray bytes = data.data(QString::fromStdString(type));
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    };
    return DropRead::read(offer, target, limits);
}

void DropTarget::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data == nullptr) {
        event->ignore();
        return;
    }
    std::vector<std::string> formats;
    for (const QString& f : data->formats())
        formats.push_back(f.toStdString());
    if (data->hasImage()) formats.emplace_back("application/x-qt-image");
    // Checking the names first means no data is fetched for a drag the target cannot use.
    if (!DropRead::takes(formats, target())) {
        // Left to the target underneath, if any.
        event->ignore();
        return;
    }
    DropRead::Result r = copy(*data, target());
    if (r.refused) {
        event->ignore();
        return;
    }
    // This may be empty when an offered type gave nothing usable; the drag is still accepted, and
    // the drop tries the read again.
    entered_ = std::move(r.items);
    event->acceptProposedAction();
    setContains(true);
}

void DropTarget::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void DropTarget::dragLeaveEvent(QDragLeaveEvent*) {
    entered_.clear();
    setContains(false);
}

void DropTarget::dropEvent(QDropEvent* event) {
    dropped_ = std::move(entered_);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly before the next
    // drag.
    entered_.clear();
    // Read on entering: asked for again now, the source may no longer answer.
    if (dropped_.empty() && event->mimeData() != nullptr) {
        DropRead::Result r = copy(*event->mimeData(), target());
        if (!r.refused) dropped_ = std::move(r.items);
    }
    setContains(false);
    // Reset before the signal so an answer from an earlier drop cannot count for this one; the
    // handler has to set it before `emit` returns.
    taken_ = false;
    // Also with nothing usable: the handler ends the drop either way.
    emit dropped();
    if (taken_)
        event->acceptProposedAction();
    else
        event->ignore();
    // The items last only as long as the signal, so a handler that needs them later must copy
    // them.
    dropped_.clear();
}
