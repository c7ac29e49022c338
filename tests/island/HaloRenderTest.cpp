// The halo and the start-up sweep drawn into images, and the halo's frame clock.
#include "base/ManualScheduler.h"
#include "island/BoxBlur.h"
#include "island/Halo.h"
#include "island/HaloRenderer.h"
#include "island/HubFixture.h"
#include "island/Ignition.h"
#include "island/PathTrim.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QList<QColor> rgb{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0)};
const QRectF island(40, 0, 300, 60);

QImage blank() {
    QImage image(380, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage halo(double level, bool awake = true, double angle = 0) {
    QImage image = blank();
    HaloRenderer renderer;
    QPainter p(&image);
    // One turn a second: the frame time in seconds is the angle in turns.
    renderer.render(p, {island, 14, 26, 0}, image.rect(), HaloModel::frame(awake, level, 1, angle / 360),
                    rgb);
    return image;
}

bool transparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0) return false;
    return true;
}

} // namespace

TEST(HaloRenderTest, LevelZeroDrawsNothing) {
    EXPECT_TRUE(transparent(halo(0)));
    EXPECT_TRUE(transparent(halo(0.9, false)));
}

TEST(HaloRenderTest, FullLevelDrawsRimAndWideGlow) {
    const QImage image = halo(1);
    // The left side of the body runs down x = 54 (shoulders of 14).
    EXPECT_GT(image.pixelColor(54, 30).alpha(), 200);
    // The glow reaches well beyond the 2.2-point rim, fading with the distance.
    const int near = image.pixelColor(61, 30).alpha();
    const int far = image.pixelColor(70, 30).alpha();
    EXPECT_GT(near, 20);
    EXPECT_GT(near, far);
    EXPECT_EQ(image.pixelColor(190, 30).alpha(), 0); // the middle of the island stays clear
    // A dimmer level draws a dimmer rim.
    EXPECT_LT(halo(0.38).pixelColor(61, 30).alpha(), near);
}

TEST(HaloRenderTest, AngularGradientRunsClockwiseFromItsStartAngle) {
    // Fill a square with the brush and sample around the centre; screen y runs down, so a
    // clockwise turn from 3 o'clock passes 6 o'clock first.
    QImage image(201, 201, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Halo::angular(QPointF(100.5, 100.5), 0, rgb));
    }
    auto at = [&](double degreesClockwise) {
        const double a = degreesClockwise * M_PI / 180;
        return image.pixelColor(int(100.5 + 80 * std::cos(a)), int(100.5 + 80 * std::sin(a)));
    };
    EXPECT_GT(at(120).green(), 200); // a third of the way round: the second colour
    EXPECT_GT(at(240).blue(), 200);  // two thirds: the third colour
    EXPECT_GT(at(5).red(), 200);
    EXPECT_GT(at(355).red(), 200); // and it closes without a seam

    // Turned by 90 degrees, the second colour moves a quarter turn clockwise too.
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(image.rect(), Halo::angular(QPointF(100.5, 100.5), 90, rgb));
    }
    EXPECT_GT(at(210).green(), 200);
    EXPECT_GT(at(330).blue(), 200);
}

TEST(HaloRenderTest, HaloColoursFollowTheMirroredConicalGradient) {
    // The halo's own colour table and Qt's conical gradient (mirrored) agree around the turn.
    QImage image(201, 201, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double start = 37;
    {
        QPainter p(&image);
        p.fillRect(image.rect(), Halo::angular(QPointF(100.5, 100.5), start, rgb));
    }
    HaloRenderer renderer;
    for (double a = 0; a < 360; a += 15) {
        const double r = a * M_PI / 180;
        const QColor qt = image.pixelColor(int(100.5 + 90 * std::cos(r)), int(100.5 + 90 * std::sin(r)));
        const QColor own = QColor::fromRgba(renderer.colorAt(a, start, rgb));
        EXPECT_NEAR(qt.red(), own.red(), 12) << a;
        EXPECT_NEAR(qt.green(), own.green(), 12) << a;
        EXPECT_NEAR(qt.blue(), own.blue(), 12) << a;
    }
}

TEST(HaloRenderTest, AngleWrapsWithoutAJump) {
    const QImage before = halo(1, true, 359.9);
    const QImage after = halo(1, true, 0.1);
    int worst = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                              std::abs(a.blue() - b.blue())});
        }
    EXPECT_LE(worst, 8);
}

TEST(HaloRenderTest, MasksAreBuiltOncePerOutlineAndLevel) {
    QImage image = blank();
    HaloRenderer renderer;
    QPainter p(&image);
    for (int i = 0; i < 10; ++i)
        renderer.render(p, {island, 14, 26, 0}, image.rect(), HaloModel::frame(true, 1, 0.6, i * 0.025), rgb);
    EXPECT_EQ(renderer.maskBuilds(), 1);
    renderer.render(p, {island, 14, 30, 0}, image.rect(), HaloModel::frame(true, 1, 0.6, 1), rgb);
    renderer.render(p, {island, 14, 30, 0}, image.rect(), HaloModel::frame(true, 0.5, 0.6, 1), rgb);
    EXPECT_EQ(renderer.maskBuilds(), 3);
    // Both recent outlines stay at hand (a flare fading back to the steady level).
    renderer.render(p, {island, 14, 30, 0}, image.rect(), HaloModel::frame(true, 1, 0.6, 1), rgb);
    EXPECT_EQ(renderer.maskBuilds(), 3);
}

TEST(HaloRenderTest, ReleasedMasksAreBuiltAgainForTheSameFrame) {
    HaloRenderer renderer;
    auto draw = [&] {
        QImage image = blank();
        QPainter p(&image);
        renderer.render(p, {island, 14, 26, 0}, image.rect(), HaloModel::frame(true, 1, 0.6, 0.5), rgb);
        return image;
    };
    const QImage before = draw();
    EXPECT_GT(renderer.heldBytes(), 0u);
    renderer.release();
    EXPECT_EQ(renderer.heldBytes(), 0u);
    EXPECT_EQ(draw(), before);
    EXPECT_EQ(renderer.maskBuilds(), 2);
}

TEST(HaloRenderTest, SweepGrowsFromTheMiddleOfTheOutline) {
    const QPainterPath outline = Halo::outlineFor(island, 6, 14, 0);
    const double total = outline.length();
    EXPECT_NEAR(PathTrim::trimmed(outline, 0.25, 0.75).length(), total / 2, total * 0.01);
    EXPECT_TRUE(PathTrim::trimmed(outline, 0.5, 0.5).isEmpty());
    // Half-way through the sweep the middle of the path (near the bottom right corner) is lit
    // and its start (the top left shoulder) is not.
    QImage image = blank();
    QImage scratch;
    {
        QPainter p(&image);
        Ignition::render(p, outline, island.center(), 0.5, rgb, scratch);
    }
    const QPointF middle = outline.pointAtPercent(0.5);
    EXPECT_GT(image.pixelColor(middle.toPoint()).alpha(), 120);
    EXPECT_EQ(image.pixelColor(QPoint(46, 5)).alpha(), 0);
    // Complete, it covers the start as well.
    image = blank();
    {
        QPainter p(&image);
        Ignition::render(p, outline, island.center(), 1, rgb, scratch);
    }
    EXPECT_GT(image.pixelColor(QPoint(46, 5)).alpha(), 100);
}

TEST(HaloRenderTest, NothingShootsOutBeyondTheShoulderTips) {
    // Both top tips turn the outline straight back on itself. Drawn with room on every side,
    // each layer stays within its own width and blur of the outline: beyond that only the blur's
    // faint tail, never a spike along the top edge.
    const QRectF body(100, 60, 300, 60);
    struct Case {
        const char* what;
        double topRadius, bottomRadius;
        bool sweep;
        bool glow;    // the halo's blurred layer drawn too (else its rim alone)
        double reach; // points beyond the outline's box where the layer may still show
        int faint;    // the most alpha allowed farther out
    } cases[] = {
        {"open halo, rim", 14, 30, false, false, 1.5, 0},
        {"open halo, rim and glow", 14, 30, false, true, 22, 16},
        {"flare on the quiet island", 6, 14, false, true, 22, 16},
        {"start-up sweep", 14, 26, true, true, 14, 16},
    };
    for (const Case& c : cases) {
        QImage image(500, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QPainterPath outline = Halo::outlineFor(body, c.topRadius, c.bottomRadius, 0);
        {
            QPainter p(&image);
            if (c.sweep) {
                QImage scratch;
                Ignition::render(p, outline, body.center(), 1, rgb, scratch);
            } else {
                HaloModel::Frame frame = HaloModel::frame(true, 1, 0, 0);
                if (!c.glow) frame.glowOpacity = 0;
                HaloRenderer renderer;
                renderer.render(p, {body, c.topRadius, c.bottomRadius, 0}, image.rect(), frame, rgb);
            }
        }
        const QRectF allowed = outline.boundingRect().adjusted(-c.reach, -c.reach, c.reach, c.reach);
        int worst = 0;
        QPoint where;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!allowed.contains(x + 0.5, y + 0.5) && image.pixelColor(x, y).alpha() > worst) {
                    worst = image.pixelColor(x, y).alpha();
                    where = {x, y};
                }
        EXPECT_LE(worst, c.faint) << c.what << ": alpha " << worst << " at " << where.x() << "," << where.y();
        // The tips themselves are drawn: the layer reaches the outline's top corners.
        EXPECT_GT(image.pixelColor(int(body.left()) + 1, int(body.top())).alpha(), 40) << c.what;
        EXPECT_GT(image.pixelColor(int(body.right()) - 2, int(body.top())).alpha(), 40) << c.what;
    }
}

TEST(BoxBlurTest, SpreadsAPointAndKeepsItsWeight) {
    QImage image(41, 41, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 18; y < 23; ++y)
        for (int x = 18; x < 23; ++x)
            image.setPixelColor(x, y, QColor(255, 255, 255));
    auto weight = [&] {
        long sum = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x)
                sum += image.pixelColor(x, y).alpha();
        return sum;
    };
    const long before = weight();
    BoxBlur::blur(image, 3);
    EXPECT_NEAR(double(weight()), double(before), before * 0.03);
    EXPECT_LT(image.pixelColor(20, 20).alpha(), 255);
    EXPECT_GT(image.pixelColor(26, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Symmetric about the centre.
    EXPECT_EQ(image.pixelColor(14, 20).alpha(), image.pixelColor(26, 20).alpha());
    EXPECT_EQ(image.pixelColor(20, 14).alpha(), image.pixelColor(20, 26).alpha());
    // Premultiplied colour never exceeds its alpha.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 41; ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            ASSERT_LE(qRed(p), qAlpha(p));
        }
}

namespace {

struct HaloRig {
    base::ManualScheduler ticks;
    FrameClock clock{HaloModel::haloInterval, ticks};
    QQuickWindow window;
    Halo halo{window.contentItem()};
    HaloRig() {
        halo.setSize(QSizeF(380, 120));
        halo.setColors(rgb);
        halo.setLevelSource([](double, double voice) { return 0.5 + 0.5 * voice; });
        halo.setClock(&clock);
    }
};

} // namespace

TEST(HaloClockTest, NoFramesWhileAsleep) {
    HaloRig rig;
    rig.ticks.advance(5);
    EXPECT_FALSE(rig.clock.running());
    EXPECT_EQ(rig.halo.frames(), 0);
    EXPECT_FALSE(rig.halo.current().visible);

    rig.halo.setAwake(true);
    rig.ticks.advance(1);
    EXPECT_GE(rig.halo.frames(), 40); // at most every 0.025 s
    EXPECT_LE(rig.halo.frames(), 41);
    EXPECT_DOUBLE_EQ(rig.halo.current().level, 0.5);

    rig.halo.setVoice(1);
    rig.ticks.advance(0.025);
    EXPECT_DOUBLE_EQ(rig.halo.current().glowWidth, 12);
    EXPECT_DOUBLE_EQ(rig.halo.current().rimWidth, 2.2);

    rig.halo.setAwake(false);
    const long long frames = rig.halo.frames();
    rig.ticks.advance(5);
    EXPECT_EQ(rig.halo.frames(), frames);
    EXPECT_FALSE(rig.clock.running());
    EXPECT_FALSE(rig.halo.current().visible);
}

namespace {

class HaloOnHub : public testing_support::HubFixture {};

} // namespace

TEST_F(HaloOnHub, ListeningHaloFollowsDictationsVoice) {
    base::ManualScheduler ticks;
    FrameClock frames{HaloModel::haloInterval, ticks};
    QQuickWindow window;
    Halo halo{window.contentItem()};
    halo.setSize(QSizeF(380, 120));
    halo.setClock(&frames);
    halo.setHub(&hub());
    hub().setListening(true);
    struct Case {
        double voice;
        double level;
    } cases[] = {{0, 0.5}, {0.4, 0.7}, {1, 1}, {0.2, 0.6}};
    for (const Case& c : cases) {
        fakes.dictation.voice = c.voice; // what dictation reports now, read with the next frame
        ticks.advance(HaloModel::haloInterval);
        EXPECT_NEAR(halo.current().level, c.level, 1e-9) << c.voice;
    }
    // At full voice the halo is at its brightest.
    fakes.dictation.voice = 1;
    ticks.advance(HaloModel::haloInterval);
    EXPECT_DOUBLE_EQ(halo.current().glowWidth, 12);
    EXPECT_DOUBLE_EQ(halo.current().rimWidth, 2.2);
}
