// Tile pictures: decoded on a worker at tile size, the symbol until then, one job per path, and
// a cache of 61 emptied whole by the next one.
#include "island/ThumbCache.h"

#include "island/ThumbPicture.h"
#include "shell/Icons.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Runs the event loop until the cache reports `path`, or gives up after a generous while (a
// worker thread does real decoding here; the time is not what is tested).
bool waitFor(ThumbCache& cache, const std::string& path) {
    QEventLoop loop;
    bool got = false;
    // The loop is the connection's context, so the connection ends with it and the lambda cannot
    // run once the locals it refers to are gone. Reports for other paths are passed over.
    QObject::connect(&cache, &ThumbCache::ready, &loop, [&](const QString& p) {
        if (p.toStdString() != path) return;
        got = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return got;
}

TEST(ThumbCache, ALargePhotoDecodesAtTileSizeOnAWorkerWhileTheTileShowsItsSymbol) {
    testing_support::ScratchDir dir;
    const std::string photo = dir.file("big.jpg");
    {
        // At four bytes a pixel this picture takes 96 MB, and the block frees it before the
        // decoding starts.
        QImage big(6000, 4000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        ASSERT_TRUE(big.save(QString::fromStdString(photo), "JPEG", 80));
    }
    std::mutex m;
    std::vector<QThread*> threads;
    ThumbCache cache(
        ThumbCache::Deps{[](ThumbCache::Work w) { QThreadPool::globalInstance()->start(std::move(w)); },
                         [&](const std::string& path) {
                             {
                                 // The lock covers only the list, which the worker writes and the
                                 // test reads. The decoding itself runs outside it.
                                 std::lock_guard lock(m);
                                 threads.push_back(QThread::currentThread());
                             }
                             return Icons::readScaled(path, Icons::thumbPixels);
                         },
                         {}});
    // Tiles reach the cache through this static pointer, so it is set before the tile asks for a
    // picture and cleared below, before the local cache goes away.
    ThumbPicture::useCache(&cache);
    ThumbPicture tile;
    tile.setImage(true);
    tile.setPath(QString::fromStdString(photo));
    EXPECT_FALSE(tile.loaded()) << "the symbol shows until the picture arrives";
    EXPECT_TRUE(cache.decoding(photo));
    EXPECT_FALSE(cache.thumb(photo, true)) << "asking again starts no second job";

    ASSERT_TRUE(waitFor(cache, photo));
    QCoreApplication::processEvents(); // the tile hears of it through the same signal
    ThumbPicture::useCache(nullptr);
    {
        std::lock_guard lock(m);
        ASSERT_EQ(threads.size(), 1u) << "one job per path";
        EXPECT_NE(threads[0], QThread::currentThread());
    }
    EXPECT_TRUE(tile.loaded());
    // To cover the tile, the larger of the two ratios counts: 168/4000 = 0.042 turns 6000 x 4000
    // into 252 x 168. The ratio for the width, 224/6000, would leave the height at about 149.
    EXPECT_EQ(tile.picture().size(), QSize(252, 168)) << "covers 224 x 168, never full size";
    EXPECT_FALSE(cache.decoding(photo));
}

TEST(ThumbCache, The62ndPathEmptiesTheCacheAndAFailureCachesNothing) {
    int decodes = 0;
    // The work runs at once on the calling thread, so a plain int can count the decodes. The
    // results are still taken in only after processEvents().
    ThumbCache cache(ThumbCache::Deps{[](ThumbCache::Work w) { w(); },
                                      [&](const std::string& path) -> std::optional<QImage> {
                                          ++decodes;
                                          if (path == "bad") return std::nullopt;
                                          return QImage(4, 4, QImage::Format_RGB32);
                                      },
                                      {}});
    for (int i = 0; i < 61; ++i)
        cache.thumb("p" + std::to_string(i), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(cache.size(), 61u);
    EXPECT_TRUE(cache.thumb("p7", true)) << "served from memory";
    // p0 to p60 have filled the cache to its 61. This one empties it and is then the only entry
    // left.
    cache.thumb("p61", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.thumb("p61", true));

    cache.thumb("bad", true);
    QCoreApplication::processEvents();
    // Asking again finds nothing and starts a second decode, which fails like the first and leaves
    // p61 in place.
    EXPECT_FALSE(cache.thumb("bad", true));
    QCoreApplication::processEvents();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_FALSE(cache.decoding("bad"));
    // 61 for the first paths, one for p61 and two for "bad" make 64. Asking again for p7 and p61
    // added none.
    EXPECT_EQ(decodes, 61 + 1 + 2) << "a failed picture is tried again, not remembered";
}

} // namespace
