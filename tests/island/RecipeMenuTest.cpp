// The recipe strip drawn offscreen on a hub of fakes: the tiles or the empty line and the hint,
// at most five tiles, hold mode (no clicks, the finger's tile lit) against click mode (never lit,
// a tile's click runs its recipe).
#include "island/HubFixture.h"
#include "island/RecipeMenuModel.h"
#include "shell/Recipe.h"
#include "shell/style/Accent.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

using testing_support::HubFixture;

namespace {

// Tests pick the mode with showRecipes(), true for hold and false for click, and then load the
// strip. Presses go to the hub by hand, while clicks go through the window.
class RecipeStrip : public HubFixture {
protected:
    QQmlEngine engine;
    QQuickWindow window;
    // The last member, so it is destroyed before the window and the engine it depends on.
    std::unique_ptr<QQuickItem> root;

    void SetUp() override {
        geometryValue.screenFrame = {0, 0, 1920, 1080};
        geometryValue.cut = {200, 38};
        geometryValue.hasNotch = true;
        // The base's SetUp has to come after the geometry and before the first use of hub() below.
        HubFixture::SetUp();
        registerLookQml();
        registerSymbolsQml();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.rootContext()->setContextProperty(QStringLiteral("theHub"), &hub());
    }
    void recipes(int n) {
        hub().update([n](TuloConfig& c) {
            c.recipes.clear();
            for (int i = 0; i < n; ++i)
                c.recipes.push_back(
                    Recipe{"id" + std::to_string(i), "Recipe " + std::to_string(i), "bolt", {}});
        });
    }
    // The strip at the recipes phase's size, its root as wide as the island root.
    QQuickItem* load() {
        const geo::Size size = hub().size(Phase::recipes, std::nullopt);
        // The hub finds the tile under a finger from the position and this width, without asking
        // the view. If the two widths differed, it could pick another tile than the one drawn
        // there.
        hub().setRootWidth(size.width);
        window.resize(int(size.width), int(size.height));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Tulo.Island\nRecipeMenu { width: " + QByteArray::number(size.width) +
                "; height: " + QByteArray::number(size.height) + "; hub: theHub }",
            QUrl(QStringLiteral("inline.qml")));
        QObject* object = component.create();
        EXPECT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        if (root) root->setParentItem(window.contentItem());
        return root.get();
    }
    // Starts at the root when no item is given. The second check covers a root that failed to
    // load.
    QQuickItem* byName(const QString& name, QQuickItem* item = nullptr) {
        if (!item) item = root.get();
        if (!item) return nullptr;
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = byName(name, child)) return found;
        return nullptr;
    }
    // Null when there is no such tile, which the tests use to check how many there are.
    QQuickItem* tile(int i) { return byName(QStringLiteral("recipeTile%1").arg(i)); }
    void click(QQuickItem* item) {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, window.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &e);
        }
    }
    std::vector<int> litTiles() {
        std::vector<int> lit;
        // Counts up until a tile is missing, so it needs no number of recipes and gives an empty
        // list for an empty strip.
        for (int i = 0; tile(i); ++i)
            if (tile(i)->property("lit").toBool()) lit.push_back(i);
        return lit;
    }
};

TEST_F(RecipeStrip, NoRecipesShowsTheLineAndTheHint) {
    recipes(0);
    hub().showRecipes(false);
    ASSERT_TRUE(load());
    QQuickItem* none = byName(QStringLiteral("recipesEmpty"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->property("text").toString(), QStringLiteral("No recipes yet. Make one in Tulo Studio."));
    EXPECT_FALSE(tile(0));
    EXPECT_EQ(byName(QStringLiteral("recipesHint"))->property("text").toString(),
              QStringLiteral("Pick one, or press Esc."));
}

TEST_F(RecipeStrip, SevenRecipesGiveFiveTilesSharingTheRowInsideItsMargins) {
    recipes(7);
    hub().showRecipes(false);
    ASSERT_TRUE(load());
    EXPECT_TRUE(tile(4));
    EXPECT_FALSE(tile(5));
    QQuickItem* row = byName(QStringLiteral("recipeTiles"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->x(), 20);
    // A margin of 20 on either side makes the 40.
    EXPECT_EQ(row->width(), root->width() - 40);
    const double w = tile(0)->width();
    // Five equal tiles and the four gaps of 8 between them fill the row exactly, so a tile is a
    // fifth of the row's width less 32.
    EXPECT_DOUBLE_EQ(w * 5 + 8 * 4, row->width());
    EXPECT_GE(tile(0)->height(), 58);
    // The first tile starts just under the notch band.
    EXPECT_EQ(tile(0)->mapToItem(root.get(), QPointF(0, 0)).y(), 38 - 4 + 8);
}

TEST_F(RecipeStrip, HoldModeTakesNoClicksAndLightsTheFingersTile) {
    recipes(3);
    hub().showRecipes(true);
    ASSERT_TRUE(load());
    EXPECT_EQ(byName(QStringLiteral("recipesHint"))->property("text").toString(),
              QStringLiteral("Slide to one and let go. Let go anywhere else to cancel."));
    EXPECT_TRUE(litTiles().empty());
    // The click goes to the view alone and the hub sees no press, so nothing runs and the strip
    // stays up.
    click(tile(1));
    EXPECT_TRUE(fakes.recipes.ran.empty()) << "a click in hold mode runs nothing by itself";
    EXPECT_EQ(hub().phase(), Phase::recipes);

    // The finger over each tile in turn: the hub's pick, and only that tile lit.
    for (int i : {2, 0, 1}) {
        // The hub takes positions in the root's coordinates, so the tile's middle is mapped there
        // first.
        const QPointF centre =
            tile(i)->mapToItem(root.get(), QPointF(tile(i)->width() / 2, tile(i)->height() / 2));
        hub().pressChanged(centre, centre);
        ASSERT_EQ(hub().recipeHover(), std::optional<int>(i));
        EXPECT_EQ(litTiles(), std::vector<int>{i});
        EXPECT_EQ(tile(i)->property("fill").value<QColor>(), toQColor(Accent::color()));
        EXPECT_EQ(byName(QStringLiteral("tileName"), tile(i))->property("color").value<QColor>(),
                  QColor("black"));
    }
    // Letting go over a tile runs its recipe. The point lies 5 in from the tile's corner, so the
    // whole tile counts and not just its middle.
    hub().pressEnded(tile(1)->mapToItem(root.get(), QPointF(5, 5)));
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"Recipe 1"});
}

TEST_F(RecipeStrip, ClickModeLightsNothingAndATileClickRunsItsRecipe) {
    recipes(4);
    hub().showRecipes(false);
    ASSERT_TRUE(load());
    const QPointF over = tile(2)->mapToItem(root.get(), QPointF(10, 10));
    // The same call that lights a tile in hold mode, so the mode alone makes the difference. The
    // fill stays at the faint white of a tile at rest.
    hub().pressChanged(over, over);
    EXPECT_TRUE(litTiles().empty());
    EXPECT_EQ(tile(2)->property("fill").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.09f));
    // Ends the press before the click, so the recipe that runs can only come from the click.
    hub().pressCancelled();
    click(tile(2));
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"Recipe 2"});
    EXPECT_EQ(hub().phase(), Phase::compact);
}

TEST_F(RecipeStrip, TheLitTileMovesOnTheHubsSpring) {
    recipes(2);
    hub().showRecipes(true);
    // No view is loaded in this test, so the width that load() would have set is given by hand.
    hub().setRootWidth(hub().size(Phase::recipes, std::nullopt).width);
    const QPointF p(hub().rootWidth() / 2, 60);
    hub().pressChanged(p, p);
    // Asked right after the press moved, so this is the hint that goes with the change of the lit
    // tile.
    const AnimationHint h = hub().animation("recipeHover");
    EXPECT_EQ(h, AnimationHint::spring(RecipeMenuModel::litResponse, RecipeMenuModel::litDamping));
    EXPECT_GT(RecipeMenuModel::litDuration(), 0);
    // The curve must end at 1, or the lit tile would stop short of its place or jump there at the
    // end.
    EXPECT_NEAR(RecipeMenuModel::litEasing().valueForProgress(1.0), 1.0, 1e-9);
}

} // namespace
