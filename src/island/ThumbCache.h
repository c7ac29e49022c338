#pragma once
// Tile pictures for the tray: an image file is decoded on a worker thread, at tile size (the
// reader scales from the size it reads up front, within Qt's allocation limit), so neither a
// large photo nor a slow disk holds the main thread; until it arrives the tile shows its
// symbol. One job per path at a time. Other files get the desktop's icon for their type, on the
// main thread. Pictures are kept per path; the cache is emptied whole when it holds 61 and one
// more arrives. A file that cannot be decoded gives no picture and leaves nothing cached.
// Main thread only (the decode itself runs on the worker).
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

class ThumbCache : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void()>;
    struct Deps {
        std::function<void(Work)> background; // runs work on a worker
        // Decodes an image file at tile size; any thread.
        std::function<std::optional<QImage>(const std::string& path)> decode;
        // The desktop's icon of a file; main thread.
        std::function<std::optional<QImage>(const std::string& path)> fileIcon;
    };
    ThumbCache(Deps deps, QObject* parent = nullptr);
    ~ThumbCache() override;

    // The app's: the global thread pool, the shared decode and the desktop's icons.
    static ThumbCache& shared();
    static Deps defaultDeps();

    // The picture now, if there is one; an image not yet decoded starts its job and `ready`
    // follows when the picture is in.
    std::optional<QImage> thumb(const std::string& path, bool image);
    std::size_t size() const { return cache_.size(); }
    bool decoding(const std::string& path) const { return inFlight_.count(path) != 0; }

signals:
    void ready(const QString& path);

private:
    void arrived(const std::string& path, std::optional<QImage> picture);

    Deps deps_;
    std::unordered_map<std::string, QImage> cache_;
    std::set<std::string> inFlight_;
};
