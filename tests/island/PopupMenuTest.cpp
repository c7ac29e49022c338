/*
 * Checks how a list of menu rows becomes a Qt menu and how a choice comes back as the row's id.
 * The sample rows are built into a QMenu and read back as text, or sent through the QML form and
 * compared. A choice is delivered through the event loop, so a test triggers an action, processes
 * events and only then looks for the id.
 */
#include "island/PopupMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

std::vector<MenuRow> sample() {
    return {MenuRow::entry("open", "Open"), MenuRow::entry("off", "Not now", false), MenuRow::separator(),
            MenuRow::submenu("File under",
                             {MenuRow::entry("desk:1", "R&D"), MenuRow::entry("desk:2", "Tab\tName")})};
}

// What a menu shows, row by row: "-" for a separator, "(x)" for a disabled entry, "x >" and the
// submenu's rows indented.
void describe(const QMenu& menu, std::vector<std::string>& out, const std::string& indent = "") {
    // Separators are sorted out first, then submenus, and what remains is a plain entry.
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out.push_back(indent + "-");
        } else if (a->menu()) {
            out.push_back(indent + a->text().toStdString() + " >");
            describe(*a->menu(), out, indent + "  ");
        } else {
            out.push_back(indent + (a->isEnabled() ? a->text() : "(" + a->text() + ")").toStdString());
        }
    }
}

TEST(PopupMenuTest, RowsBecomeEntriesSeparatorsSubmenusAndDisabledEntries) {
    std::unique_ptr<QMenu> menu(PopupMenu::build(sample(), {}));
    std::vector<std::string> shown;
    describe(*menu, shown);
    // "&" is doubled so QMenu shows it instead of underlining the next letter; a tab would
    // otherwise open the shortcut column.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Open", "(Not now)", "-", "File under >", "  R&&D", "  Tab Name"}));
}

TEST(PopupMenuTest, LabelsAreThePlainTextAsItStands) {
    // Each "&" is doubled by itself, so "&&" becomes four. A line break turns into one space.
    const std::vector<std::pair<std::string, QString>> cases = {
        {"R&D", "R&&D"}, {"&&", "&&&&"}, {"two\nlines", "two lines"}, {"plain", "plain"}, {"", ""}};
    for (const auto& [text, label] : cases)
        EXPECT_EQ(PopupMenu::label(text), label) << text;
}

TEST(PopupMenuTest, AChoiceReportsItsIdOnceTheMenuHasClosed) {
    std::vector<std::string> chosen;
    // A QPointer turns null if the menu deletes itself while events run, so the delete at the end
    // is right in both cases.
    QPointer<QMenu> menu = PopupMenu::build(sample(), [&](const std::string& id) { chosen.push_back(id); });
    // The separator counts as an action, which puts "File under" at index 3.
    QAction* deskOne = menu->actions().at(3)->menu()->actions().at(0);
    deskOne->trigger();
    EXPECT_TRUE(chosen.empty()); // not from inside the menu's own handler
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, std::vector<std::string>{"desk:1"});
    delete menu.data();
}

TEST(PopupMenuTest, RowsCrossToQmlAndBackUnchanged) {
    EXPECT_EQ(PopupMenu::fromVariant(PopupMenu::toVariant(sample())), sample());
}

TEST(PopupMenuTest, TheViewsMenuIsAWindowOfItsOwnAndEmitsTheChoice) {
    PopupMenu popup;
    QStringList chosen;
    QObject::connect(&popup, &PopupMenu::chosen, [&](const QString& id) { chosen.push_back(id); });
    // Returns while the menu is still open, so the test can go on to pick an entry itself.
    popup.popup(PopupMenu::toVariant(sample()));
    ASSERT_NE(popup.menu(), nullptr);
    EXPECT_TRUE(popup.menu()->isWindow());
    EXPECT_TRUE(popup.menu()->isVisible());
    popup.menu()->actions().at(0)->trigger();
    popup.menu()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(chosen, QStringList{"open"});
}

} // namespace
