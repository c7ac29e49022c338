/*
 * Checks the geometry of the glowing edge and the choice of its screen with no window open. The
 * path tests sample points by their share of the length, which pins down where the line starts,
 * which way it runs and how far from the edge it lies. The shortened line is then measured against
 * the full path. The last test feeds plain screen descriptions to the function that picks a
 * screen.
 */
#include "companion/EdgePath.h"

#include "companion/EdgeGlow.h"

#include <QLineF>
#include <gtest/gtest.h>

namespace {

const QRectF screen(0, 0, 1000, 600);

bool near(QPointF a, QPointF b, double tolerance = 0.01) {
    return QLineF(a, b).length() <= tolerance;
}

} // namespace

TEST(EdgePath, RunsClockwiseFromTheTopCentreFlushWithTheEdge) {
    const QPainterPath p = EdgePath::path(screen);
    EXPECT_TRUE(near(p.pointAtPercent(0), QPointF(500, 1.5)));
    EXPECT_TRUE(near(p.pointAtPercent(1), QPointF(500, 1.5)));
    // Right along the top first, then down the right side.
    const double perimeter = p.length();
    // The line lies 1.5 inside the edge, so its box is 997 by 597. The four corners take away
    // eight straight pieces of 12 and add one full circle of radius 12: 3188 - 96 + 75.4 = 3167.4.
    EXPECT_NEAR(perimeter, 2 * (997 + 597) - 8 * 12 + 2 * 3.14159265 * 12, 0.5);
    EXPECT_GT(p.pointAtPercent(100 / perimeter).x(), 500);
    EXPECT_NEAR(p.pointAtPercent(100 / perimeter).y(), 1.5, 1e-6);
    // From x = 500 to the corner at 986.5 are 486.5, and the quarter circle adds 12 * pi / 2 =
    // 18.85. Another 100 lead down the right side.
    const QPointF down = p.pointAtPercent((486.5 + 18.85 + 100) / perimeter);
    EXPECT_NEAR(down.x(), 998.5, 0.05);
    EXPECT_GT(down.y(), 12);
    // The top-right corner bends with radius 12 about (986.5, 13.5).
    const QPointF corner = p.pointAtPercent((486.5 + 18.85 / 2) / perimeter);
    EXPECT_NEAR(QLineF(corner, QPointF(986.5, 13.5)).length(), 12, 0.05);
    EXPECT_GT(corner.x(), 986.5);
    EXPECT_LT(corner.y(), 13.5);
}

TEST(EdgePath, TheVisibleLineShrinksBackTheWayItCame) {
    struct Case {
        double fraction;
        QPointF end;
    };
    // Half the length ends at the bottom centre, straight across from the start, because the
    // outline is symmetrical.
    for (const Case& c : {Case{0.5, QPointF(500, 598.5)}, Case{1, QPointF(500, 1.5)}}) {
        SCOPED_TRACE(c.fraction);
        const QPainterPath line = EdgePath::visible(screen, c.fraction);
        EXPECT_TRUE(near(line.pointAtPercent(0), QPointF(500, 1.5)));
        EXPECT_TRUE(near(line.pointAtPercent(1), c.end, 0.5));
    }
    // Near the end a dot remains at the top centre.
    for (double f : {0.0, -1.0, 0.0001}) {
        // Fractions below 0.0005, negative ones included, are raised to it: about 1.6 of the 3167
        // units.
        const QPainterPath dot = EdgePath::visible(screen, f);
        EXPECT_NEAR(dot.length(), 0.0005 * EdgePath::path(screen).length(), 0.01);
        EXPECT_TRUE(near(dot.pointAtPercent(0), QPointF(500, 1.5)));
    }
}

TEST(EdgeGlow, ThePanelGoesToTheNotchedScreenElseTheMainElseTheFirst) {
    const auto screenNamed = [](const char* name, double notch) {
        platform::ScreenDescription d;
        d.name = name;
        d.safeAreaTop = notch;
        return d;
    };
    using List = std::vector<platform::ScreenDescription>;
    struct Case {
        List screens;
        std::optional<std::size_t> main;
        std::optional<std::size_t> chosen;
    };
    // A notch of 32 wins over the main screen. A main index of 5 with one screen is out of range
    // and counts as no main, and an empty list gives no choice.
    for (const Case& c : {Case{{screenNamed("ext", 0), screenNamed("built-in", 32)}, 0, 1},
                          Case{{screenNamed("a", 0), screenNamed("b", 0)}, 1, 1},
                          Case{{screenNamed("a", 0), screenNamed("b", 0)}, std::nullopt, 0},
                          Case{{screenNamed("a", 0)}, 5, 0}, Case{{}, std::nullopt, std::nullopt}}) {
        EXPECT_EQ(companion::EdgeGlow::chooseScreen(c.screens, c.main), c.chosen);
    }
}
