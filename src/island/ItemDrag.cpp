/*
 * Builds the MIME data for a drag and hands it to a replaceable starter, by default one that runs
 * a QDrag. Both builders return an object even when there is nothing to carry, so emptiness shows
 * in its formats and not as a null pointer.
 */
#include "island/ItemDrag.h"

#include <QDrag>
#include <QFileInfo>
#include <QUrl>

namespace itemdrag {
namespace {

void platformDrag(QObject* source, QMimeData* mime) {
    // The drag takes ownership of the data, and Qt deletes the drag object itself when it is over,
    // so neither is deleted here.
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
}

Starter& starter() {
    static Starter s = platformDrag;
    return s;
}

} // namespace

QMimeData* mime(const CaptureItem& item) {
    auto* data = new QMimeData;
    switch (item.kind) {
    case CaptureItem::Kind::link: {
        if (!item.link) break;
        const QUrl url(QString::fromStdString(*item.link), QUrl::StrictMode);
        // Strict parsing still accepts a relative reference such as "example/page", so a scheme is
        // required as well.
        if (!url.isValid() || url.scheme().isEmpty()) break;
        data->setUrls({url});
        data->setText(url.toString(QUrl::FullyEncoded));
        break;
    }
    case CaptureItem::Kind::text: {
        const QByteArray utf8 = QByteArray::fromStdString(item.text.value_or(""));
        data->setText(QString::fromUtf8(utf8));
        data->setData(QStringLiteral("text/plain;charset=utf-8"), utf8);
        break;
    }
    case CaptureItem::Kind::file:
    case CaptureItem::Kind::image:
        if (item.path) data->setUrls({QUrl::fromLocalFile(QString::fromStdString(*item.path))});
        break;
    }
    return data;
}

QMimeData* arrivalMime(const std::string& path) {
    auto* data = new QMimeData;
    const QFileInfo info(QString::fromStdString(path));
    // isFile() also turns folders away, and the absolute path makes the URL independent of the
    // working directory.
    if (info.isFile() && info.isReadable()) data->setUrls({QUrl::fromLocalFile(info.absoluteFilePath())});
    return data;
}

void start(QObject* source, QMimeData* mime) {
    starter()(source, mime);
}

void setStarter(Starter s) {
    starter() = s ? std::move(s) : Starter(platformDrag);
}

} // namespace itemdrag
