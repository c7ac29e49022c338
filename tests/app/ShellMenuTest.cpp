// What the menu reads from the running services when it opens.
#include "app/ShellMenu.h"

#include "island/HubFixture.h"

using testing_support::HubFixture;

namespace {
class ShellMenuTest : public HubFixture {};
} // namespace

TEST_F(ShellMenuTest, CrewsShowTheirBoardsTitleOnceFetchedAndTheLeaderboardName) {
    fakes.crew.codesValue = {"ABC123", "XYZ789"};
    // Only one of the two codes has a title, so the boards list has one entry while crewCodes
    // keeps both.
    fakes.crew.titles = {{"XYZ789", "Night owls"}};
    ShellMenu menu(hub(), fakes.neighbours, clock, defaults);
    MenuState s = menu.state();
    EXPECT_EQ(s.crewCodes, (std::vector<std::string>{"ABC123", "XYZ789"}));
    ASSERT_EQ(s.boards.size(), 1u);
    EXPECT_EQ(s.boards[0].code, "XYZ789");
    EXPECT_EQ(s.boards[0].title, "Night owls");
    EXPECT_FALSE(s.crewName);
    fakes.crew.nameValue = "Sam";
    // The same menu is asked again: a name set after it was built must show in the next state().
    EXPECT_EQ(menu.state().crewName, "Sam");
}
