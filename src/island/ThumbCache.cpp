/*
 * Answers requests for tile pictures from memory and has missing image files decoded in the
 * background. A miss marks the path in inFlight_, hands the decode to deps_.background and returns
 * nothing. The result is queued to the main thread, where arrived clears the mark, stores the
 * picture and emits ready. The worker touches neither cache_ nor inFlight_, so they need no lock.
 */
#include "island/ThumbCache.h"

#include "shell/CaptureItem.h"
#include "shell/Icons.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

ThumbCache::ThumbCache(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

ThumbCache::~ThumbCache() = default;

ThumbCache::Deps ThumbCache::defaultDeps() {
    return Deps{[](Work work) { QThreadPool::globalInstance()->start(std::move(work)); },
                [](const std::string& path) { return Icons::readScaled(path, Icons::thumbPixels); },
                [](const std::string& path) {
                    CaptureItem file;
                    file.kind = CaptureItem::Kind::file;
                    file.path = path;
                    return Icons::thumb(file);
                }};
}

ThumbCache& ThumbCache::shared() {
    static auto* one = new ThumbCache(defaultDeps()); // lives as long as the app
    return *one;
}

std::optional<QImage> ThumbCache::thumb(const std::string& path, bool image) {
    if (path.empty()) return std::nullopt;
    // Icons are not kept in cache_: each call asks deps_.fileIcon again.
    if (!image) return deps_.fileIcon ? deps_.fileIcon(path) : std::nullopt;
    if (const auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (inFlight_.count(path) != 0 || !deps_.background) return std::nullopt;
    inFlight_.insert(path);
    QPointer<ThumbCache> self = this;
    // Copied, so the worker can decode without reaching into a cache that may be gone by then.
    auto decode = deps_.decode;
    deps_.background([self, decode, path] {
        std::optional<QImage> picture = decode ? decode(path) : std::nullopt;
        // The pointer is only read back on the main thread, where the cache lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, picture = std::move(picture)]() mutable {
                if (self) self->arrived(path, std::move(picture));
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void ThumbCache::arrived(const std::string& path, std::optional<QImage> picture) {
    // The mark goes even when decoding failed, so a later request for the path starts a new job.
    inFlight_.erase(path);
    if (!picture || picture->isNull()) return;
    if (cache_.size() >= Icons::thumbLimit) cache_.clear();
    cache_.emplace(path, std::move(*picture));
    emit ready(QString::fromStdString(path));
}
