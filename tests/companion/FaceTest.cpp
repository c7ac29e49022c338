/*
 * Checks the faces in three layers: the table of avatars and ids, the list of primitives for a
 * given avatar, size, bass and blink, and the pixels the view paints. The model tests often pick
 * primitives by index, since the list is in drawing order and later pieces cover earlier ones; a
 * piece inserted in a face shifts those indices. Offsets count from the face's centre with y
 * growing downwards. The last test counts how often one cache has the glow blurred anew.
 */
#include "companion/Avatar.h"
#include "companion/AvatarView.h"
#include "companion/FaceModel.h"
#include "shell/style/Look.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

using FaceModel::Primitive;
using FaceModel::Shape;

namespace {

// Finds the first primitive of that shape, or null. A negative blur accepts any, 0 asks for a
// sharp one and a positive value for a blurred one, whatever its radius.
const Primitive* find(const std::vector<Primitive>& prims, Shape shape, double blur = -1) {
    for (const Primitive& p : prims)
        if (p.shape == shape && (blur < 0 || (p.blur > 0) == (blur > 0))) return &p;
    return nullptr;
}

} // namespace

TEST(Avatar, TheTableAndTheExactParse) {
    struct Case {
        Avatar avatar;
        const char *id, *name, *blurb, *tint;
    };
    std::vector<Avatar> order;
    for (const Case& c : {Case{Avatar::tulo, "tulo", "Tulo", "Sweet and bouncy", "#FF8FB8"},
                          Case{Avatar::jax, "jax", "Jax", "Shades on, cap back", "#4DA3FF"},
                          Case{Avatar::byte, "byte", "Byte", "Little robot", "#5CF2FF"},
                          Case{Avatar::miso, "miso", "Miso", "Sleepy cat", "#FFA24D"}}) {
        SCOPED_TRACE(c.id);
        order.push_back(c.avatar);
        EXPECT_EQ(Avatars::id(c.avatar), c.id);
        EXPECT_EQ(Avatars::defaultName(c.avatar), c.name);
        EXPECT_EQ(Avatars::blurb(c.avatar), c.blurb);
        EXPECT_EQ(Avatars::tint(c.avatar), Color::hex(c.tint));
        EXPECT_EQ(Avatars::fromId(c.id), c.avatar);
    }
    // The cases above stand in the order of allCases, so this fails if an avatar is added, removed
    // or moved.
    EXPECT_EQ(order, std::vector<Avatar>(Avatars::allCases.begin(), Avatars::allCases.end()));
    // Parsing takes the exact id: a capital letter, a leading space or a trailing newline is
    // enough to be refused, and orTulo then falls back to Tulo.
    for (const char* bad : {"", "Tulo", "fox", " jax", "miso\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Avatars::fromId(bad));
        EXPECT_EQ(Avatars::orTulo(bad), Avatar::tulo);
    }
}

TEST(FaceModel, HeadsSquashAndStretchWithTheBass) {
    struct Case {
        Avatar avatar;
        double b, width, height;
    };
    const double s = 100;
    // At full bass the round heads grow to 1.12 of their width and shrink to 0.9 of their height:
    // 85 * 0.9 = 76.5. Byte moves less, with 1.08 and 0.94: 78 * 0.94 = 73.32.
    for (const Case& c : {Case{Avatar::tulo, 0, 100, 85}, Case{Avatar::tulo, 1, 112, 76.5},
                          Case{Avatar::jax, 1, 112, 76.5}, Case{Avatar::miso, 1, 112, 76.5},
                          Case{Avatar::byte, 0, 100, 78}, Case{Avatar::byte, 1, 108, 73.32}}) {
        SCOPED_TRACE(Avatars::id(c.avatar) + " b=" + std::to_string(c.b));
        const Primitive h = FaceModel::head(c.avatar, s, c.b);
        EXPECT_NEAR(h.width, c.width, 1e-9);
        EXPECT_NEAR(h.height, c.height, 1e-9);
        EXPECT_TRUE(h.gradientBottom);
        // The face must contain the very same head, compared as a whole, so both functions have to
        // apply the bass alike.
        const auto prims = FaceModel::face(c.avatar, s, c.b);
        EXPECT_NE(std::find(prims.begin(), prims.end(), h), prims.end());
    }
}

TEST(FaceModel, GlowsWidenAndByteLightBrightensWithTheBass) {
    for (Avatar a : {Avatar::tulo, Avatar::jax, Avatar::miso}) {
        SCOPED_TRACE(Avatars::id(a));
        // The radius grows in a straight line, 3 + 4 * b, so half bass gives 5.
        for (auto [b, radius] : {std::pair{0.0, 3.0}, std::pair{1.0, 7.0}, std::pair{0.5, 5.0}}) {
            const auto prims = FaceModel::face(a, 34, b);
            ASSERT_GT(prims[0].blur, 0);
            EXPECT_DOUBLE_EQ(prims[0].blur, radius);
            EXPECT_DOUBLE_EQ(prims[0].width, 34); // the glow itself never moves
            EXPECT_DOUBLE_EQ(prims[0].fill.a, 0.45);
        }
    }
    for (auto [b, opacity, radius] : {std::tuple{0.0, 0.4, 2.0}, std::tuple{1.0, 1.0, 5.0}}) {
        const auto prims = FaceModel::face(Avatar::byte, 34, b);
        // Byte's light is the second piece, 0.53 of the size above the centre, and its shadow
        // carries the brightness.
        ASSERT_TRUE(prims[1].shadow);
        EXPECT_DOUBLE_EQ(prims[1].shadow->color.a, opacity);
        EXPECT_DOUBLE_EQ(prims[1].shadow->radius, radius);
        EXPECT_DOUBLE_EQ(prims[1].dy, -0.53 * 34);
    }
}

TEST(FaceModel, OnlyByteBlinks) {
    for (Avatar a : Avatars::allCases) {
        SCOPED_TRACE(Avatars::id(a));
        const auto open = FaceModel::face(a, 40, 0, false);
        const auto shut = FaceModel::face(a, 40, 0, true);
        if (a != Avatar::byte) {
            EXPECT_EQ(open, shut);
            continue;
        }
        ASSERT_EQ(open.size(), shut.size());
        // The last piece is an eye. Shutting it lowers the height from 0.14 to 0.03 of the size
        // and leaves the width alone.
        EXPECT_DOUBLE_EQ(open.back().height, 0.14 * 40);
        EXPECT_DOUBLE_EQ(shut.back().height, 0.03 * 40);
        EXPECT_DOUBLE_EQ(shut.back().width, 0.14 * 40);
    }
}

TEST(FaceModel, StrokesStopAtOnePoint) {
    struct Case {
        Avatar avatar;
        Shape shape;
        double s, width;
    };
    // The arcs are 0.08 of the size and the smirk 0.07, but never under 1. So 12.5 gives exactly 1
    // and 20 gives 1.6, while a smirk at 14 would be 0.98 and is raised to 1.
    for (const Case& c :
         {Case{Avatar::tulo, Shape::happyArc, 12, 1}, Case{Avatar::tulo, Shape::happyArc, 12.5, 1},
          Case{Avatar::tulo, Shape::happyArc, 20, 1.6}, Case{Avatar::miso, Shape::happyArc, 10, 1},
          Case{Avatar::jax, Shape::smirk, 14, 1}, Case{Avatar::jax, Shape::smirk, 15, 1.05},
          Case{Avatar::jax, Shape::smirk, 34, 2.38}}) {
        SCOPED_TRACE(Avatars::id(c.avatar) + " s=" + std::to_string(c.s));
        const Primitive* p = find(FaceModel::face(c.avatar, c.s), c.shape);
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->stroke);
        EXPECT_NEAR(*p->stroke, c.width, 1e-9);
    }
}

TEST(FaceModel, PiecesSitWhereTheFacesPutThem) {
    const double s = 100;
    // At size 100 the offsets read as percentages. They point to the middle of a piece: two shades
    // 30 wide and 5 apart have their middles at (30 + 5) / 2 = 17.5 on either side.
    const auto jax = FaceModel::face(Avatar::jax, s);
    ASSERT_EQ(jax.size(), 8u);
    EXPECT_EQ(jax[3].dx, -44); // the brim sticks out to the left
    EXPECT_EQ(jax[3].width, 34);
    EXPECT_NEAR(jax[4].dx, -17.5, 1e-9); // shades 30 wide, 5 apart
    EXPECT_NEAR(jax[5].dx, 17.5, 1e-9);
    EXPECT_NEAR(jax[6].dx, -12, 1e-9); // the glint above the row's middle
    EXPECT_NEAR(jax[6].dy, -5, 1e-9);
    EXPECT_EQ(jax[7].shape, Shape::smirk);
    const auto miso = FaceModel::face(Avatar::miso, s);
    EXPECT_EQ(miso[1].rotation, -14);
    EXPECT_EQ(miso[2].rotation, 14);
    EXPECT_EQ(miso[3].shape, Shape::ellipse); // the head covers the ears
    const auto tulo = FaceModel::face(Avatar::tulo, s);
    ASSERT_EQ(tulo.size(), 4u);
    EXPECT_NEAR(tulo[2].dx, -21, 1e-9); // arcs 22 wide, 20 apart
    EXPECT_NEAR(tulo[3].dx, 21, 1e-9);
    EXPECT_NEAR(tulo[2].dy, -4, 1e-9);
}

TEST(AvatarView, EachFaceRendersItsHeadAtTheCentreAndOverflowsTheSquare) {
    struct Case {
        Avatar avatar;
        QColor centre; // roughly: what covers the head's middle, just below the centre
    };
    // The tolerance of 40 per channel allows for the heads' gradients; the four colours are still
    // far enough apart to tell the faces from each other.
    for (const Case& c :
         {Case{Avatar::tulo, QColor(0xFF, 0xC4, 0xDA)}, Case{Avatar::jax, QColor(0x7E, 0xB1, 0xFF)},
          Case{Avatar::byte, QColor(0x0B, 0x12, 0x20)},
          Case{Avatar::miso, QColor(0xFF, 0x8F, 0xB8)} /* the nose */}) {
        SCOPED_TRACE(Avatars::id(c.avatar));
        // The image is larger than the 34-point square, as glow and brim reach beyond it, so
        // positions are taken from its middle.
        const QImage image = AvatarView::render(c.avatar, 34);
        const int mid = image.width() / 2;
        const QColor got = image.pixelColor(mid, mid + 3);
        EXPECT_NEAR(got.red(), c.centre.red(), 40);
        EXPECT_NEAR(got.green(), c.centre.green(), 40);
        EXPECT_NEAR(got.blue(), c.centre.blue(), 40);
        EXPECT_GE(got.alpha(), 245); // Tulo's head is white at 0.95 on top
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
    // Jax's brim: dark ink 19 points left of the centre, past the 34-point square.
    const QImage jax = AvatarView::render(Avatar::jax, 34);
    const int mid = jax.width() / 2;
    // The brim's middle is 0.44 of the size to the left and it is 0.34 wide, so at 34 points it
    // covers about 9.2 to 20.7 left of the centre. The square itself ends at 17.
    const QColor brim = jax.pixelColor(mid - 19, int(mid - 0.27 * 34));
    EXPECT_EQ(brim.alpha(), 255);
    EXPECT_LT(brim.red() + brim.green() + brim.blue(), 90);
    // The same spot is only glow on Tulo.
    EXPECT_LT(AvatarView::render(Avatar::tulo, 34).pixelColor(mid - 19, int(mid - 0.27 * 34)).alpha(), 128);
}

TEST(AvatarView, TheGlowIsBlurredAgainOnlyWhenTheBassMovesEnough) {
    QImage target(120, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    AvatarView::Cache cache;
    // Returns the running total of rebuilds, not whether this call made one. All calls share the
    // one cache, so their order matters.
    const auto paint = [&](double b, Avatar a = Avatar::tulo, double s = 34) {
        AvatarView::paintFace(painter, QPointF(60, 60), a, s, b, false, cache);
        return cache.rebuilds;
    };
    // The bass is compared with the one of the last rebuild, not of the last paint: 0.019 is too
    // near 0 and 0.02 is far enough. After that 0.005 is just 0.015 away and keeps the glow, while
    // 0 is 0.02 away and renews it.
    EXPECT_EQ(paint(0), 1);
    EXPECT_EQ(paint(0.019), 1);
    EXPECT_EQ(paint(0.02), 2);
    EXPECT_EQ(paint(0.005), 2);
    EXPECT_EQ(paint(0.0), 3);
    // Another avatar or another size needs a new glow even at the same bass.
    EXPECT_EQ(paint(0.0, Avatar::miso), 4);
    EXPECT_EQ(paint(0.0, Avatar::miso, 24), 5);
}
