/*
 * Pins what the plain records promise their users: identity and defaults of alerts, exact tab
 * names, and the order and limit of the live list.
 */
#include "island/IslandRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(IslandRecords, AlertsHaveFreshIdsAndPlainDefaults) {
    const IslandAlert a("bell", Color::white(), "Hi");
    const IslandAlert b("bell", Color::white(), "Hi");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.detail, "");
    EXPECT_TRUE(a.actions.empty());
    EXPECT_EQ(a.duration, 5.0);
    EXPECT_FALSE(a.swatch || a.image || a.dragURL || a.sound);
    const IslandAlert copy = a;
    // The id is made at construction and copied along, so equal content does not mean the same
    // alert.
    EXPECT_EQ(copy.id, a.id) << "a copy is the same alert";
    EXPECT_NE(AlertAction("OK", [] {}).id, AlertAction("OK", [] {}).id);
}

TEST(IslandRecords, TabsMatchRawValuesExactly) {
    EXPECT_EQ(Tabs::fromRawValue("spaces"), Tab::spaces);
    EXPECT_EQ(Tabs::title(Tab::spaces), "Desks");
    // Neither a title nor a raw value in other case is accepted.
    EXPECT_EQ(Tabs::fromRawValue("Now"), std::nullopt);
    EXPECT_EQ(Tabs::fromRawValue("desks"), std::nullopt);
    std::vector<std::string_view> titles;
    for (Tab t : Tabs::allCases)
        titles.push_back(Tabs::title(t));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Now", "Tray", "Desks"}));
}

TEST(IslandRecords, LiveListSortIsStableAndBounded) {
    LiveList list;
    for (auto [id, p] :
         std::vector<std::pair<const char*, int>>{{"a", 5}, {"b", 40}, {"c", 5}, {"d", 120}, {"e", 40}})
        list.add(LiveItem(id, "s", Color::white(), "", "", 1.7, false, p));
    // Highest first, ties in the order added: d (120), b and e (40), a and c (5).
    list.sortByPriority();
    std::string order;
    for (const auto& item : list)
        order += item.id;
    EXPECT_EQ(order, "dbeac");
    EXPECT_EQ(list[0].progress, 1.7) << "progress is not clamped by the record";
    for (int i = 0; i < 5; ++i)
        list.add(LiveItem("x", "s", Color::white(), "", "", {}, false, 1));
    // Adding to a full list leaves its size at the capacity.
    EXPECT_EQ(list.size(), LiveList::capacity);
}

} // namespace
