// The fit card against a hub whose geometry is computed from fake screens and the stored fit, as
// in the app: placement, the estimated pill, the steps and their limits, reset, done, and the one
// card window with its values printed.
#include "island/FitCalibration.h"

#include "base/Defaults.h"
#include "island/Fit.h"
#include "island/FloatingCard.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWindowStack.h"
#include "platform/x11/Coordinates.h"
#include "platform/x11/QtScreens.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <limits>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

using testing_support::HubFixture;

namespace {

// Builds a 1920 x 1080 screen with y counted upwards, so the top strip starts at 1080 -
// notchHeight. The notch is the gap between the two auxiliary areas: for 200 x 38 each side is 860
// wide and the gap runs from 860 to 1060. Height 0 leaves both areas unset, which makes a plain
// screen with a 24 high bar.
platform::ScreenDescription screen(double notchWidth, double notchHeight) {
    platform::ScreenDescription s;
    s.name = "fake";
    s.frame = {0, 0, 1920, 1080};
    s.visibleFrame = {0, 0, 1920, 1080 - std::max(notchHeight, 24.0)};
    s.safeAreaTop = notchHeight;
    if (notchHeight > 0) {
        const double side = (1920 - notchWidth) / 2;
        s.auxiliaryTopLeftArea = geo::Rect{0, 1080 - notchHeight, side, notchHeight};
        s.auxiliaryTopRightArea = geo::Rect{1920 - side, 1080 - notchHeight, side, notchHeight};
    }
    return s;
}

// Ties the card and the hub to the same fakes: a step goes into defaults, the hub's geometry
// callback reads it back from there, and the card's values can then be compared with both.
class FitCard : public HubFixture {
protected:
    platform::FakeScreens screens;
    platform::FakeWindowStack stack;
    std::unique_ptr<FitCalibration> fit;

    void SetUp() override {
        screens.list = {screen(200, 38)};
        screens.main = 0;
        remake();
    }
    // Rebuilds hub and card for the current screens. The card goes first because it was built on
    // the old hub. The callback reads the screens and the stored fit on each call, so it sees
    // later changes to them.
    void remake() {
        fit.reset();
        hubPtr = std::make_unique<Hub>(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                                                 [this](const std::string& placement) {
                                                     GeometryInputs in;
                                                     in.screens = screens.list;
                                                     in.mainIndex = screens.main;
                                                     in.fit = IslandFit::read(defaults);
                                                     return IslandGeometry::current(placement, in);
                                                 }});
        fit =
            std::make_unique<FitCalibration>(FitCalibration::Deps{hub(), defaults, haptics, screens, stack});
    }
    // The order is width, height, top, shift; the expected lists in the tests follow it.
    std::vector<double> shown() const { return {fit->w(), fit->h(), fit->top(), fit->x()}; }
    // Searches depth first through the visual children, the item itself included. A null item
    // gives null, so lookups can be nested without a check between them.
    static QQuickItem* byName(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(child, name)) return found;
        return nullptr;
    }
    // Each line of the card has its own item named "value", so the line is found first and the
    // search goes on inside it. A missing item gives "(none)", which fails a comparison instead of
    // crashing.
    QString valueOf(const char* line) {
        QQuickItem* l = byName(fit->window()->rootObject(), QString::fromLatin1(line));
        QQuickItem* v = byName(l, QStringLiteral("value"));
        return v ? v->property("text").toString() : QStringLiteral("(none)");
    }
    // Aims at the item's centre in scene coordinates. sendEvent delivers both events before it
    // returns, so the effects can be checked right after the click. The release carries no pressed
    // buttons, since that field holds the state after the event.
    void click(QQuickItem* item) {
        QQuickView* w = fit->window();
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    }
};

// 2.5 tells this rounding from half-to-even, which would give 2. -0.4 must print without a minus
// sign, and NaN prints as 0.
TEST(FitRules, ValuesPrintAsTheNearestWholeNumberHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases{
        {27.5, "28"}, {-3.5, "-4"}, {2.5, "3"},     {-0.4, "0"},
        {0.49, "0"},  {30, "30"},   {-12.5, "-13"}, {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitCalibration::printed(c.value), c.text) << c.value;
}

// Both the main index and the result are optional; an index past the list counts as no main
// screen.
TEST(FitRules, TheCardsScreenIsTheFirstWithANotchElseTheMainOne) {
    const auto plain = screen(0, 0);
    const auto notched = screen(200, 38);
    struct Case {
        const char* name;
        std::vector<platform::ScreenDescription> list;
        std::optional<std::size_t> main;
        std::optional<std::size_t> chosen;
    };
    const std::vector<Case> cases{
        {"no screens", {}, std::nullopt, std::nullopt},
        {"a notch beats the main screen", {plain, notched, notched}, 0, 1},
        {"no notch: the main one", {plain, plain}, 1, 1},
        {"no notch and no main", {plain, plain}, std::nullopt, std::nullopt},
        {"a main index past the list", {plain}, 3, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitCalibration::chooseScreen(c.list, c.main), c.chosen) << c.name;
    // The card is 300 x 214, centred, with its top edge 70 under the top of the visible frame: x =
    // (1920 - 300) / 2 = 810 and y = 1042 - 70 - 214 = 758.
    EXPECT_EQ(FitCalibration::cardFrame({0, 0, 1920, 1042}), (geo::Rect{810, 758, 300, 214}));
    // An origin away from zero has to be added in: x = 1920 + (1280 - 300) / 2 = 2410 and y = 100
    // + 700 - 70 - 214 = 516.
    EXPECT_EQ(FitCalibration::cardFrame({1920, 100, 1280, 700}), (geo::Rect{2410, 516, 300, 214}));
}

TEST_F(FitCard, ShowSwitchesThePlacementToIslandAndDoneKeepsIt) {
    for (const char* placement : {"auto", "center"}) {
        hub().update([&](TuloConfig& c) { c.placement = placement; });
        // Starts from an open island, so the compact phase below is show()'s doing.
        hub().open(true);
        fit->show();
        EXPECT_EQ(hub().config().placement, "island") << placement;
        EXPECT_EQ(hub().phase(), Phase::compact);
        EXPECT_TRUE(hub().fitting());
        EXPECT_TRUE(hub().haloAwake()) << "the lit edge shows while fitting";
        EXPECT_TRUE(fit->window()->isVisible());
        fit->done();
        EXPECT_FALSE(hub().fitting());
        EXPECT_FALSE(fit->window()->isVisible());
        EXPECT_EQ(hub().config().placement, "island") << placement;
        ASSERT_TRUE(hub().alert());
        EXPECT_EQ(hub().alert()->title, "Fit saved");
        EXPECT_EQ(hub().alert()->detail, "Change it any time: menu bar > Where Tulo sits > Adjust fit…");
        // Clears the message so that the next round's alert can only come from its own done().
        hub().dismissAlert();
    }
}

// The estimate takes the notch's width up to 240. Its height of 26 at top 6 leaves another 6 below
// it within the 38 high notch.
TEST_F(FitCard, WithNothingStoredTheCardShowsTheEstimatedPill) {
    struct Case {
        double notchWidth;
        std::vector<double> values;
    };
    const std::vector<Case> cases{
        {200, {200, 26, 6, 0}},
        {300, {240, 26, 6, 0}}, // the width is limited to 240
        {120, {120, 26, 6, 0}},
    };
    for (const auto& c : cases) {
        screens.list = {screen(c.notchWidth, 38)};
        // The card and hub are made anew for each screen, so nothing carries over from the round
        // before.
        remake();
        fit->show();
        EXPECT_EQ(shown(), c.values) << c.notchWidth;
        fit->done();
    }
}

TEST_F(FitCard, StepsStoreAtOnceWithinTheirLimitsAndPlayTheHaptic) {
    fit->show();
    defaults.setReal(IslandFit::widthKey, 30);
    // The width was written to defaults directly, not through a step, so the hub has to compute
    // its geometry again before the card steps from 30.
    hub().refreshGeometry();
    fit->nudge(QStringLiteral("w"), -1);
    EXPECT_EQ(defaults.real(IslandFit::widthKey), 30.0) << "never below 30";
    // The haptic plays even though the limit kept the value where it was.
    EXPECT_EQ(haptics.performed, std::vector<platform::Haptic>{platform::Haptic::alignment});

    EXPECT_FALSE(defaults.real(IslandFit::topKey));
    fit->nudge(QStringLiteral("top"), 1);
    EXPECT_EQ(defaults.real(IslandFit::topKey), 7.0) << "the estimated top + 1";
    // Seven steps take 7 down to 0 and the eighth meets the limit.
    for (int i = 0; i < 8; ++i)
        fit->nudge(QStringLiteral("top"), -1);
    EXPECT_EQ(defaults.real(IslandFit::topKey), 0.0) << "never below 0";
    EXPECT_EQ(hub().geometry().pillTop, 0) << "a stored 0 is used, not the estimate";
    EXPECT_EQ(fit->top(), 0);

    // From the estimated 26, fourteen steps reach 12 and the other six change nothing.
    for (int i = 0; i < 20; ++i)
        fit->nudge(QStringLiteral("h"), -1);
    EXPECT_EQ(defaults.real(IslandFit::heightKey), 12.0) << "never below 12";

    // The shift starts at 0: -3.5 and then -1 through an unknown key make -4.5, so fractions are
    // kept in the store and rounded only for print.
    fit->nudge(QStringLiteral("x"), -3.5);
    fit->nudge(QStringLiteral("sideways"), -1);
    EXPECT_EQ(defaults.real(IslandFit::xKey), -4.5) << "any other key is the shift, without limit";
    EXPECT_EQ(fit->x(), -4.5);
    // One haptic for each nudge, held back by a limit or not: 1 for the width, 1 + 8 for the top,
    // 20 for the height and 2 for the shift.
    EXPECT_EQ(haptics.performed.size(), 1u + 9 + 20 + 2);
}

TEST_F(FitCard, ResetForgetsTheStoredValuesAndKeepsTheCardOpen) {
    fit->show();
    fit->nudge(QStringLiteral("w"), 5);
    fit->nudge(QStringLiteral("h"), 2);
    fit->nudge(QStringLiteral("top"), 3);
    fit->nudge(QStringLiteral("x"), 9);
    // The first steps start from the estimate {200, 26, 6, 0}, giving 200 + 5, 26 + 2, 6 + 3 and 0
    // + 9.
    EXPECT_EQ(shown(), (std::vector<double>{205, 28, 9, 9}));
    fit->reset();
    EXPECT_EQ(shown(), (std::vector<double>{200, 26, 6, 0}));
    // The keys must be gone, not filled with the estimate; otherwise the values would count as
    // stored.
    for (const char* key : {IslandFit::widthKey, IslandFit::heightKey, IslandFit::topKey, IslandFit::xKey})
        EXPECT_FALSE(defaults.real(key)) << key;
    EXPECT_TRUE(fit->window()->isVisible());
    EXPECT_TRUE(hub().fitting());
}

TEST_F(FitCard, ShowingTwiceMakesOneWindowAtTheComputedPlace) {
    // Counts by title over the application's top-level windows, so a second card would be noticed
    // even if fit->window() still returned the first.
    auto cards = [] {
        int n = 0;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->title() == QStringLiteral("Tulo fit")) ++n;
        return n;
    };
    fit->show();
    QQuickView* first = fit->window();
    ASSERT_TRUE(first);
    first->setPosition(first->position() + QPoint(40, 40)); // the user moved it
    fit->show();
    EXPECT_EQ(fit->window(), first);
    EXPECT_EQ(cards(), 1);
    // The card's frame counts y upwards while Qt counts it downwards, so it is converted against
    // the primary screen before the comparison.
    const QRect expected = platform::coords::toQt(FitCalibration::cardFrame(screens.list[0].visibleFrame),
                                                  platform::QtScreens::primaryGeometry())
                               .toAlignedRect();
    EXPECT_EQ(first->geometry(), expected) << "back at its place";
    EXPECT_TRUE(first->flags().testFlag(Qt::Tool));
    EXPECT_TRUE(first->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(first->flags().testFlag(Qt::WindowStaysOnTopHint));
    // at() throws if no level was ever set for this window, so a missing call fails here too.
    EXPECT_EQ(stack.levels.at(first->winId()), Fit::Level::floating);
    EXPECT_LT(Fit::Level::floating, Fit::Level::island);
    ASSERT_TRUE(first->rootObject());
    EXPECT_EQ(first->rootObject()->height(), 214);
}

TEST_F(FitCard, TheCardPrintsRoundedValuesAndItsButtonsStep) {
    defaults.setReal(IslandFit::xKey, 27.5);
    fit->show();
    EXPECT_EQ(valueOf("fitSideways"), QStringLiteral("28"));
    defaults.setReal(IslandFit::xKey, -3.5);
    // Showing again is what brings a value written straight to defaults onto the card.
    fit->show();
    EXPECT_EQ(valueOf("fitSideways"), QStringLiteral("-4"));
    EXPECT_EQ(valueOf("fitWidth"), QStringLiteral("200"));

    QQuickItem* root = fit->window()->rootObject();
    QQuickItem* plus = byName(byName(root, QStringLiteral("fitWidth")), QStringLiteral("plus"));
    ASSERT_TRUE(plus);
    click(plus);
    EXPECT_EQ(defaults.real(IslandFit::widthKey), 201.0);
    // Unlike the direct writes above, a step updates the printed value without another show().
    EXPECT_EQ(valueOf("fitWidth"), QStringLiteral("201"));

    QQuickItem* hint = byName(root, QStringLiteral("fitHint"));
    ASSERT_TRUE(hint);
    EXPECT_GE(hint->property("lineCount").toInt(), 2) << "the hint wraps inside the card";
    EXPECT_EQ(root->height(), 214);
    QQuickItem* doneButton = byName(root, QStringLiteral("fitDone"));
    ASSERT_TRUE(doneButton);
    // The button's rectangle is mapped to the root, because its own coordinates say nothing about
    // where it ends inside the card.
    const QRectF r = doneButton->mapRectToItem(root, QRectF(0, 0, doneButton->width(), doneButton->height()));
    EXPECT_LE(r.bottom(), root->height()) << "Done stays inside the card";
    click(doneButton);
    EXPECT_FALSE(hub().fitting());
}

} // namespace
