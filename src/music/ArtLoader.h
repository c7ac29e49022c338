#pragma once
// Artwork for the now-playing tile: downloaded over https (a redirect never goes down to http)
// or read from a local regular file, at most 10 MB, decoded on a worker and scaled to fill a
// tile of the given pixels. Main thread; the answer comes on the main thread.
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace music {

class ArtLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 10 * 1024 * 1024;

    explicit ArtLoader(int pixels, QObject* parent = nullptr);
    void load(const std::string& url, std::function<void(std::optional<QImage>)> done);

    // Decodes and scales, refusing pictures that would need more than 64 MB to decode.
    static std::optional<QImage> decode(const QByteArray& bytes, int pixels);

private:
    void decodeLater(QByteArray bytes, std::function<void(std::optional<QImage>)> done);

    int pixels_;
    QNetworkAccessManager manager_;
};

} // namespace music
