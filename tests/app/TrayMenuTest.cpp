// The tray's QMenu drawn from the menu's data: built once, refreshed on opening, outside names
// kept literal, the Ctrl+Alt hints, and each row handing its own data to the actions.
#include "app/TrayIcon.h"
#include "island/PanelSlots.h"
#include "shell/Recipe.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Matches only entries that have a menu of their own. Texts are compared as stored, with doubled
// ampersands.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
        if (a->menu() != nullptr && a->text() == title) return a->menu();
    ADD_FAILURE() << "no submenu " << title.toStdString();
    return nullptr;
}

// Looks at this menu's direct entries only; rows of a submenu are reached through submenu() first.
QAction* row(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    ADD_FAILURE() << "no row " << text.toStdString();
    return nullptr;
}

TEST(TrayMenuTest, OpeningRefreshesChecksAndLiveSubmenusAndRowsCarryTheirData) {
    MenuState state;
    std::vector<MenuItem> ran;
    // The state is captured by reference: later changes to it reach the menu at the next refresh,
    // not at once.
    TrayIcon tray({[&] { return state; }, [&](const MenuItem& m) { ran.push_back(m); }});
    QMenu* menu = tray.menu();
    QAction* quit = menu->findChild<QAction*>(QStringLiteral("quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(row(menu, QStringLiteral("Open Tulo"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space));
    EXPECT_EQ(row(menu, QStringLiteral("Dictate (or hold Fn)"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J));

    Recipe r;
    r.id = "r1";
    r.name = "Tea & toast";
    // The same recipe twice: id and name cannot tell the rows apart, so only the position can.
    state.config.recipes = {r, r};
    state.desks = {{"d1", "R&D"}};
    state.focusRunning = true;
    state.openAtLogin = true;
    state.config.placement = "below";
    tray.refresh();

    EXPECT_EQ(row(menu, QStringLiteral("Stop focus"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    EXPECT_TRUE(row(menu, QStringLiteral("Open at login"))->isChecked());
    EXPECT_TRUE(
        row(submenu(menu, QStringLiteral("Where Tulo sits")), QStringLiteral("Below the Dynamic Island"))
            ->isChecked());
    QMenu* recipes = submenu(menu, QStringLiteral("Run a recipe"));
    ASSERT_EQ(recipes->actions().size(), 2);
    // Qt reads a single ampersand in a menu text as a shortcut mark, so a literal one has to be
    // doubled.
    EXPECT_EQ(recipes->actions()[0]->text(), QStringLiteral("Tea && toast"));
    EXPECT_EQ(recipes->actions()[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    // The second row is index 1: its tag is 1, while its shortcut counts from one and is
    // Ctrl+Alt+2.
    recipes->actions()[1]->trigger();
    row(submenu(menu, QStringLiteral("Resume a desk")), QStringLiteral("R&&D"))->trigger();
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].action, "runRecipe");
    EXPECT_EQ(ran[0].tag, 1);
    EXPECT_EQ(ran[1].action, "resumeDesk");
    EXPECT_EQ(ran[1].payload, "d1");

    // the tree itself is kept: the same quit row, and the submenus refilled, not added to
    state.config.recipes = {r};
    emit menu->aboutToShow();
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("quit")), quit);
    EXPECT_EQ(submenu(menu, QStringLiteral("Run a recipe"))->actions().size(), 1);

    bool quitAsked = false;
    QObject::connect(&tray, &TrayIcon::quitRequested, [&] { quitAsked = true; });
    quit->trigger();
    EXPECT_TRUE(quitAsked);
    // Quitting goes out through the signal alone; the row callback still has just the two earlier
    // calls.
    EXPECT_EQ(ran.size(), 2u);
}

TEST(TrayMenuTest, ThePanelsMenuRequestOpensTheSameMenuFreshAtThePointer) {
    MenuState state;
    // The second callback is left empty because no row is triggered here.
    TrayIcon tray({[&] { return state; }, {}});
    QMenu* menu = tray.menu();
    ASSERT_FALSE(menu->isVisible());
    // Changed after the menu was built and without calling refresh(), so the check mark below can
    // only come from opening.
    state.openAtLogin = true;
    QCursor::setPos(400, 300);
    // The request goes through the shared PanelSlots object, with no reference to this tray: the
    // tray has to be listening there.
    PanelSlots::instance().openMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(row(menu, QStringLiteral("Open at login"))->isChecked()) << "refreshed on opening";
    EXPECT_TRUE(menu->geometry().contains(QCursor::pos())) << "at the pointer";
    menu->hide();
}

} // namespace
