// The style kit's buttons and progress ring: drawn into images, and the QML components' sizes
// and colours offscreen.
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"
#include "island/PillFace.h"
#include "island/Ring.h"

#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

// Pill and RoundIcon are loaded by module name below, which needs the static plugin linked into
// this test program.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

// Draws on a transparent ground, so the alpha of a pixel tells the full-strength arc, the faint
// track and bare background apart.
QImage ring(double progress, double lineWidth = 4) {
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    Ring::draw(p, QRectF(0, 0, 100, 100), progress, QColor(255, 0, 0), lineWidth);
    return img;
}

int alphaAt(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y));
}

TEST(Ring, ArcRunsClockwiseFromTheTopOverAFaintTrack) {
    // The circle's line runs 2 points in from the frame: top (50, 2), right (98, 50), bottom
    // (50, 98), left (2, 50).
    const QImage quarter = ring(0.25);
    // The line is 4 wide around a radius of 48, so it covers distances 46 to 50 from the centre.
    // This point is 10 right and 47 up, about 48 away and 12 degrees past the top; the next one is
    // 42 right and 25 up, about 49 away at 59 degrees. Both lie inside the first quarter.
    EXPECT_GT(alphaAt(quarter, 60, 3), 240) << "just right of the top: on the arc";
    EXPECT_GT(alphaAt(quarter, 92, 25), 240) << "between top and right: on the arc";
    const int track = alphaAt(quarter, 50, 97);
    EXPECT_NEAR(track, 255 * Ring::trackOpacity, 12) << "bottom: only the track";
    // The mirror image of the point at x 92. An arc running the wrong way round would cover this
    // one instead.
    EXPECT_NEAR(alphaAt(quarter, 8, 25), track, 12) << "left of the top: only the track";
}

TEST(Ring, ProgressIsClampedToADotAndAFullCircle) {
    struct Case {
        double progress;
        bool topArc, bottomArc;
    };
    // Zero, a negative value and NaN must all end at the smallest arc, and 1.7 at the full circle.
    // NaN deserves its own case because comparisons with it are false, so a simple clamp can let
    // it through.
    for (const Case& c : {Case{0, true, false}, Case{-3, true, false}, Case{1.7, true, true},
                          Case{std::numeric_limits<double>::quiet_NaN(), true, false}}) {
        const QImage img = ring(c.progress);
        // The round cap of the smallest arc still paints a dot at the top.
        EXPECT_EQ(alphaAt(img, 50, 2) > 240, c.topArc) << c.progress;
        EXPECT_EQ(alphaAt(img, 50, 97) > 240, c.bottomArc) << c.progress;
    }
    // The lower bound is not zero: 0.001 of this circle is about 0.3 points long, so the visible
    // dot comes from the line's round cap.
    EXPECT_EQ(Ring::arcFraction(0), 0.001);
    EXPECT_EQ(Ring::arcFraction(2), 1.0);
}

// The ground is opaque black, so a translucent fill shows up as a grey level that can be compared.
QImage face(const PillFace::Look& look) {
    QImage img(120, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    PillFace::draw(p, QRectF(0, 0, 120, 40), look);
    return img;
}

TEST(PillFace, PrimaryIsFilledGlassIsFaintWithALightTopEdge) {
    const QImage primary = face({true, Qt::white, 10, 0});
    EXPECT_EQ(QColor(primary.pixel(60, 20)), QColor(Qt::white));
    EXPECT_EQ(QColor(primary.pixel(60, 0)), QColor(Qt::white)) << "no light edge on a primary pill";
    const QImage tinted = face({true, QColor(0, 128, 255), 10, 0});
    EXPECT_EQ(QColor(tinted.pixel(60, 20)), QColor(0, 128, 255));

    const QImage glass = face({false, Qt::white, 10, 0});
    // Rows 2 and 37 are equally far from the top and bottom of the 40 rows and clear of the light
    // edge in row 0, so the comparison sees the fill's gradient alone.
    const int top = qGray(glass.pixel(60, 2)), bottom = qGray(glass.pixel(60, 37));
    EXPECT_GT(top, bottom) << "lighter at the top";
    EXPECT_LT(qGray(glass.pixel(60, 20)), 40) << "a faint glass over black";
    EXPECT_GT(qGray(glass.pixel(60, 0)), qGray(glass.pixel(60, 2))) << "the light top edge";
    EXPECT_EQ(QColor(glass.pixel(0, 0)), QColor(Qt::black)) << "rounded corners";

    const QImage pressed = face({true, QColor(100, 100, 100), 10, 0.08});
    // The press amount is added to the channel: 100 + 20.4 is about 120. Blending towards white by
    // 8 percent would give about 112 and fail.
    EXPECT_NEAR(qRed(pressed.pixel(60, 20)), 100 + 0.08 * 255, 1);
}

class Components : public ::testing::Test {
protected:
    QQmlEngine engine;
    void SetUp() override {
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // Adds the imports, so a test passes just the element. The caller owns the item and lets go of
    // it inside the test body, before the fixture's engine is destroyed. A failed load gives null,
    // hence the assertion after each call.
    std::unique_ptr<QQuickItem> make(const QByteArray& qml) {
        QQmlComponent c(&engine);
        c.setData("import QtQuick\nimport Tulo.Island\n" + qml, QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(c.create()));
        EXPECT_NE(item, nullptr) << c.errorString().toStdString();
        return item;
    }
};

TEST_F(Components, PillSizesAndTextColours) {
    auto plain = make("Pill { text: \"Keep\" }");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->implicitHeight(), 30);
    EXPECT_EQ(plain->property("textColor").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.92f));
    EXPECT_EQ(plain->property("radius").toDouble(), 10);
    auto big = make("Pill { text: \"Keep\"; big: true; primary: true }");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->implicitHeight(), 36);
    EXPECT_EQ(big->property("radius").toDouble(), 12);
    EXPECT_EQ(big->property("textColor").value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(big->property("fill").value<QColor>(), QColor(Qt::white)) << "no tint: white";
    // Compared with the plain pill instead of a fixed number, because the width of the text
    // depends on the font available.
    EXPECT_GT(big->implicitWidth(), plain->implicitWidth()) << "more padding, larger text";
    auto tinted = make("Pill { text: \"Go\"; primary: true; tint: \"#ff0000\" }");
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->property("fill").value<QColor>(), QColor(Qt::red));
}

// Filling swaps the roles of the colours: the tint becomes the disc and the symbol turns black,
// while a plain icon draws the symbol itself in the tint. The second icon sets no size and so
// checks the default of 30.
TEST_F(Components, RoundIconFilledShowsABlackSymbolOnTheTint) {
    auto filled = make("RoundIcon { symbol: \"xmark\"; tint: \"#00ff00\"; filled: true; size: 40 }");
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->implicitWidth(), 40);
    EXPECT_EQ(filled->property("symbolColor").value<QColor>(), QColor(Qt::black));
    auto plain = make("RoundIcon { symbol: \"xmark\"; tint: \"#00ff00\" }");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->implicitWidth(), 30);
    EXPECT_EQ(plain->property("symbolColor").value<QColor>(), QColor(Qt::green));
}

} // namespace
