// The icon and thumbnail caches, on a fake icon source.
#include "shell/Icons.h"

#include "platform/fake/FakeIconSource.h"
#include "support/TestEnv.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Checks how app icons and thumbnails are found, scaled and cached, with a fake in place of the
// system's icon source. The caches and the source pointer belong to Icons rather than to a test,
// so the fixture clears and resets them before and after a test body runs. The tests put files in
// a scratch directory, ask Icons for them, and judge caching by the returned sizes, the fake's log
// of requests and thumbCount().
QImage solid(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

CaptureItem itemAt(const std::string& path, CaptureItem::Kind kind = CaptureItem::Kind::file) {
    return CaptureItem{path, kind, "t", path, {}, {}, {}, {}, {}};
}

class IconsTest : public ::testing::Test {
protected:
    platform::FakeIconSource source;
    testing_support::ScratchDir dir;
    void SetUp() override {
        Icons::clearCaches();
        Icons::useSource(&source);
    }
    void TearDown() override {
        Icons::clearCaches();
        // The fake dies with the fixture, so Icons must let go of its address here.
        Icons::useSource(nullptr);
    }
};

} // namespace

TEST_F(IconsTest, AppIconsAreCachedOnlyOnceFound) {
    EXPECT_EQ(Icons::app("org.example.Editor"), std::nullopt);
    source.install("org.example.Editor", solid(64, 64));
    ASSERT_TRUE(Icons::app("org.example.Editor"));
    source.install("org.example.Editor", solid(8, 8));
    EXPECT_EQ(Icons::app("org.example.Editor")->width(), 64); // served from the cache
    // Three lookups make two requests: the first miss was not remembered, the second found the
    // 64-pixel icon, and the third stopped at the cache.
    EXPECT_EQ(std::count(source.asked().begin(), source.asked().end(), "app org.example.Editor"), 2);
}

TEST_F(IconsTest, PhotosAreDecodedAtTileSize) {
    const std::string photo = dir.file("photo.jpg");
    ASSERT_TRUE(solid(4000, 3000).save(QString::fromStdString(photo), "JPG"));
    const auto thumb = Icons::thumb(itemAt(photo));
    ASSERT_TRUE(thumb);
    // Both sides shrink by the same factor: 4000 * 0.056 = 224 and 3000 * 0.056 = 168.
    EXPECT_EQ(thumb->size(), QSize(224, 168));
    // A small picture is never blown up.
    const std::string small = dir.file("small.png");
    ASSERT_TRUE(solid(50, 40).save(QString::fromStdString(small)));
    EXPECT_EQ(Icons::thumb(itemAt(small, CaptureItem::Kind::image))->size(), QSize(50, 40));
}

TEST_F(IconsTest, MissingOrUnreadableFilesGiveNoneAndCacheNothing) {
    EXPECT_EQ(Icons::thumb(CaptureItem{"a", CaptureItem::Kind::image, "t", {}, {}, {}, {}, {}, {}}),
              std::nullopt);
    EXPECT_EQ(Icons::thumb(itemAt(dir.file("gone.png"))), std::nullopt);
    const std::string broken = dir.file("broken.png");
    testing_support::writeAll(broken, "not a picture");
    EXPECT_EQ(Icons::thumb(itemAt(broken)), std::nullopt);
    source.setFileIcon(solid(32, 32));
    EXPECT_EQ(Icons::thumb(itemAt(dir.file("gone.txt"))), std::nullopt); // a missing file gets no icon
    EXPECT_EQ(Icons::thumbCount(), 0u);

    const std::string notes = dir.file("notes.txt");
    testing_support::writeAll(notes, "hello");
    // Text does not decode as a picture, so this existing file gets the source's 32-pixel icon,
    // and that result is cached.
    EXPECT_EQ(Icons::thumb(itemAt(notes))->width(), 32);
    EXPECT_EQ(Icons::thumbCount(), 1u);
}

TEST_F(IconsTest, TheThumbnailCacheIsEmptiedWhenThe62ndFileIsAskedFor) {
    source.setFileIcon(solid(16, 16));
    std::vector<std::string> paths;
    for (int i = 0; i < 62; ++i) {
        paths.push_back(dir.file("f" + std::to_string(i) + ".txt"));
        testing_support::writeAll(paths.back(), "x");
    }
    for (int i = 0; i < 61; ++i)
        Icons::thumb(itemAt(paths[i]));
    EXPECT_EQ(Icons::thumbCount(), 61u);
    Icons::thumb(itemAt(paths[0])); // a cached one changes nothing
    EXPECT_EQ(Icons::thumbCount(), 61u);
    // The 62nd distinct path finds 61 thumbnails held, so those are dropped and this one is stored
    // alone.
    Icons::thumb(itemAt(paths[61]));
    EXPECT_EQ(Icons::thumbCount(), 1u);
}
