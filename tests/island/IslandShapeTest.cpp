/*
 * Checks the island's outline by what it covers, not by how its path is built. Paths are filled
 * into a transparent image, which is then probed at chosen points or compared whole with a second
 * image. The radii chosen for each state are compared as plain values, and the item itself is
 * painted straight into an image, so no window is needed.
 */
#include "island/IslandShape.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The transparent fill must come first: a new QImage holds uninitialised memory, which would upset
// both the probes and the whole-image comparisons.
QImage render(const QPainterPath& p, QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.fillPath(p, Qt::black);
    return img;
}

// Alphas from 50 to 200 count as neither filled nor clear, so a half-covered pixel fails both
// probes.
bool filled(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y)) > 200;
}
bool clear(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y)) < 50;
}

} // namespace

TEST(IslandShape, HandleIsARoundedRectangleLimitedByHalfTheHeight) {
    const QRectF r(0, 0, 120, 30);
    QPainterPath expected;
    expected.addRoundedRect(r, 15, 15);
    // With a handle radius given, the shoulder and corner arguments have no effect; the 20 is cut
    // to 30 / 2 = 15.
    EXPECT_EQ(render(IslandShape::path(r, 14, 26, 20), {120, 30}), render(expected, {120, 30}));
}

TEST(IslandShape, ShouldersAndCornersAreClamped) {
    // 40 wide with shoulders of 14: the shoulders take a quarter each (10), and the bottom
    // corners at most (40 - 20) / 2 = 10.
    const QRectF r(0, 0, 40, 60);
    const auto img = render(IslandShape::path(r, 14, 100), {40, 60});
    EXPECT_EQ(img, render(IslandShape::path(r, 10, 10), {40, 60}));
    EXPECT_TRUE(clear(img, 5, 30));   // beside the body, under the shoulder
    EXPECT_TRUE(filled(img, 12, 30)); // the body starts 10 in
    EXPECT_TRUE(filled(img, 8, 0));   // the shoulders flare out along the top edge
    EXPECT_TRUE(filled(img, 31, 0));
    EXPECT_TRUE(clear(img, 38, 10));
    EXPECT_TRUE(clear(img, 11, 59)); // rounded bottom corner
    EXPECT_TRUE(filled(img, 20, 59));
}

TEST(IslandShape, QuietOutlineAndShoulders) {
    const QRectF r(0, 0, 272, 38);
    const auto img = render(IslandShape::path(r, 6, 14), {272, 38});
    // Shoulders of 6 leave the body from x = 6 to 266, so each side is probed just inside and just
    // outside that edge.
    EXPECT_TRUE(filled(img, 7, 19));
    EXPECT_TRUE(clear(img, 3, 19));
    EXPECT_TRUE(filled(img, 264, 19));
    EXPECT_TRUE(clear(img, 268, 19));
}

TEST(IslandShape, DegenerateRectanglesGiveValidPaths) {
    EXPECT_TRUE(IslandShape::path(QRectF(0, 0, 0, 0), 14, 26).isEmpty());
    EXPECT_TRUE(IslandShape::path(QRectF(0, 0, 10, 0), 14, 26).isEmpty());
    const auto tiny = IslandShape::path(QRectF(0, 0, 4, 2), 14, 26);
    EXPECT_LE(tiny.boundingRect().width(), 4.0);
}

TEST(IslandShape, OutlineForTheState) {
    struct Case {
        bool handle, quiet, open;
        double band;
        IslandOutline outline;
    };
    // The quiet corner radius follows 0.42 of the band up to 14: a band of 40 would give 16.8 and
    // gets 14, a band of 30 gives 12.6. A handle takes half the band, even when quiet is set too.
    const Case cases[] = {
        {false, true, false, 40, {6, 14, 0, 0}},     {false, true, false, 30, {6, 0.42 * 30, 0, 0}},
        {false, false, true, 38, {14, 30, 0, 0.55}}, {false, false, false, 38, {14, 26, 0, 0.55}},
        {true, true, false, 30, {0, 15, 15, 0}},     {true, true, false, 60, {0, 30, 30, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IslandOutline::forState(c.handle, c.quiet, c.open, c.band), c.outline);
}

TEST(IslandShape, ItemPaintsTheOutlineInsideItsShadowMargins) {
    IslandShape item;
    item.setSize({272 + 2 * item.sideMargin(), 38 + item.bottomMargin()});
    EXPECT_EQ(item.outlineRect(), QRectF(18, 0, 272, 38));
    item.setShadowOpacity(0.55);
    QImage img(item.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    item.paint(&p);
    p.end();
    EXPECT_TRUE(filled(img, 150, 20));
    // The shadow shows below the island, fainter than the island itself.
    const int below = qAlpha(img.pixel(150, 44));
    // Row 44 lies 6 below the outline's bottom edge at 38, so only the shadow can colour it.
    EXPECT_GT(below, 5);
    EXPECT_LT(below, 200);
}
