/*
 * Turns an address into a picture scaled for a square tile. load picks between reading a local
 * file on a pool thread and an https download driven by signals; both hand their bytes to
 * decodeLater, which decodes on a worker and queues the answer to the loader's own thread. A
 * refused address, a failed read, an oversized body or undecodable bytes all end in nullopt.
 */
#include "music/ArtLoader.h"

#include "base/RegularFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <memory>

namespace music {

ArtLoader::ArtLoader(int pixels, QObject* parent) : QObject(parent), pixels_(pixels) {}

// Uses only its arguments, no member, so decodeLater can run it on a worker.
std::optional<QImage> ArtLoader::decode(const QByteArray& bytes, int pixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64);
    const QSize size = reader.size();
    // The size is asked for before decoding, and a format may not report it; the picture is then
    // read at its full size.
    if (size.isValid() && size.width() > 0 && size.height() > 0 && pixels > 0) {
        // Fill the square tile: the shorter side becomes `pixels`, never larger than the picture.
        const double scale = std::min(1.0, double(pixels) / std::min(size.width(), size.height()));
        // Adding 0.5 rounds to the nearest pixel, and the lower bound of 1 keeps a very thin side
        // from vanishing. With pixels at 100, a 600 by 300 picture gets scale 1/3 and becomes 200
        // by 100; a 50 by 50 one keeps its size.
        reader.setScaledSize(QSize(std::max(1, int(size.width() * scale + 0.5)),
                                   std::max(1, int(size.height() * scale + 0.5))));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

void ArtLoader::decodeLater(QByteArray bytes, std::function<void(std::optional<QImage>)> done) {
    QPointer<ArtLoader> self(this);
    // Copied so that the worker need not read a member of the loader.
    const int pixels = pixels_;
    QThreadPool::globalInstance()->start(
        [self, pixels, bytes = std::move(bytes), done = std::move(done)]() mutable {
            auto image = decode(bytes, pixels);
            if (!self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [done = std::move(done), image = std::move(image)]() mutable { done(std::move(image)); },
                Qt::QueuedConnection);
        });
}

void ArtLoader::load(const std::string& url, std::function<void(std::optional<QImage>)> done) {
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    if (u.isValid() && u.scheme() == QLatin1String("file") && u.isLocalFile()) {
        const std::string path = u.toLocalFile().toStdString();
        QPointer<ArtLoader> self(this);
        // Read on the worker too: a slow disk or a network folder never holds the main thread.
        QThreadPool::globalInstance()->start([self, path, done = std::move(done)]() mutable {
            const auto file = base::RegularFile::read(path, std::size_t(maxBytes));
            if (!self) return;
            // Goes back to the loader's thread before decoding, because decodeLater is a member
            // that reads pixels_; it then starts a second worker job.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ok = file.status == base::RegularFile::Status::ok,
                 bytes = QByteArray::fromStdString(file.bytes), done = std::move(done)]() mutable {
                    if (!self) return;
                    if (!ok) {
                        done(std::nullopt);
                        return;
                    }
                    self->decodeLater(std::move(bytes), std::move(done));
                },
                Qt::QueuedConnection);
        });
        return;
    }
    // This answer comes inside load itself, while the others come later, so a caller must be ready
    // for both.
    if (!u.isValid() || u.scheme() != QLatin1String("https")) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(u);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager_.get(request);
    // Shared by the two handlers below, which run after load has returned.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        body->append(reply->readAll());
        // Checked as data arrives, so an endless body is cut off early. The flag is set before
        // abort(), because abort() emits finished, and that handler reads the flag and gives the
        // answer.
        if (body->size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, body, tooLarge, done = std::move(done)]() mutable {
                // The reply is still emitting its signal here, so it cannot be deleted directly.
                reply->deleteLater();
                if (!*tooLarge && reply->isOpen()) body->append(reply->readAll());
                // With no HTTP status the value is 0, which is refused like any status other than
                // 200.
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (*tooLarge || body->size() > maxBytes || reply->error() != QNetworkReply::NoError ||
                    status != 200) {
                    done(std::nullopt);
                    return;
                }
                decodeLater(std::move(*body), std::move(done));
            });
}

} // namespace music
