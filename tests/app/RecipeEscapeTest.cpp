// Escape and the recipe strip on the fake desktop keys and virtual time: taken only while a strip
// opened by a click shows, let go on every way out, a refused grab logged once per opening.
#include "app/RecipeEscape.h"

#include "app/HotKeyCenter.h"
#include "base/Log.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeGlobalKeys.h"
#include "shell/Recipe.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::GlobalKeys;
using testing_support::HubFixture;

namespace {

std::vector<std::string> logged;
void collect(std::string_view line) {
    logged.emplace_back(line);
}

const GlobalKeys::Key escapeKey{0xff1b, 0};

class StripEscape : public HubFixture {
protected:
    platform::FakeGlobalKeys keys;
    std::unique_ptr<HotKeyCenter> center;
    std::unique_ptr<RecipeEscape> escape;

    void SetUp() override {
        HubFixture::SetUp();
        logged.clear();
        base::setLogSink(collect);
        hub().update([](TuloConfig& c) {
            c.recipes = {Recipe{"a", "Morning", "sun.max", {}}, Recipe{"b", "Build", "hammer", {}}};
        });
        center = std::make_unique<HotKeyCenter>(keys, clock);
        escape = std::make_unique<RecipeEscape>(hub(), *center);
    }
    void TearDown() override {
        escape.reset();
        center.reset();
        base::setLogSink(nullptr);
    }
    bool escapeTaken() const { return keys.grabbed.count(HotKeyID::escape) != 0; }
};

TEST_F(StripEscape, EveryWayOutOfAClickStripLetsGoOfEscape) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const std::vector<Case> cases{
        {"a tile runs its recipe", [&] { hub().runRecipe(0); }},
        {"a click outside collapses", [&] { hub().collapse(); }},
        {"the pointer leaves for the delay",
         [&] {
             hub().hover(true);
             hub().hover(false);
             clock.advance(Hub::recipesCloseDelay + 0.01);
         }},
        {"Escape itself",
         [&] {
             keys.press(escapeKey);
             clock.runDue();
         }},
        {"a hold takes the strip over", [&] { hub().showRecipes(true); }},
        {"quitting", [&] { escape.reset(); }},
    };
    for (const auto& c : cases) {
        if (!escape) escape = std::make_unique<RecipeEscape>(hub(), *center);
        hub().showRecipes(false);
        ASSERT_TRUE(escapeTaken()) << c.name;
        EXPECT_EQ(keys.grabbed.at(HotKeyID::escape), escapeKey) << c.name << ": plain Escape, no modifiers";
        c.leave();
        EXPECT_FALSE(escapeTaken()) << c.name;
        hub().collapse();
    }
    EXPECT_TRUE(logged.empty());
}

TEST_F(StripEscape, EscapeClosesOnlyAClickStripAndAHoldStripNeverTakesIt) {
    hub().showRecipes(false);
    keys.press(escapeKey);
    EXPECT_EQ(hub().phase(), Phase::recipes) << "the press acts a turn later";
    clock.runDue();
    EXPECT_EQ(hub().phase(), Phase::compact);

    hub().showRecipes(true);
    EXPECT_FALSE(escapeTaken());
    keys.press(escapeKey);
    clock.runDue();
    EXPECT_EQ(hub().phase(), Phase::recipes);
    // The hot key switches a held strip into a click strip: now Escape is taken.
    hub().showRecipes(false);
    EXPECT_TRUE(escapeTaken());
    // A panel opened from the strip's phase is no strip.
    hub().open(true);
    EXPECT_FALSE(escapeTaken());
}

TEST_F(StripEscape, EscapeHeldByAnotherClientIsLoggedOncePerOpeningAndNothingElseChanges) {
    keys.held.push_back(escapeKey);
    hub().showRecipes(false);
    EXPECT_FALSE(escapeTaken());
    EXPECT_FALSE(escape->held());
    EXPECT_EQ(logged, std::vector<std::string>{"could not register hotkey 9 (status 10)"});
    // Showing it again while it shows asks nothing more.
    hub().showRecipes(false);
    EXPECT_EQ(logged.size(), 1u);
    // The strip still closes the other ways, and the next opening tries again.
    hub().runRecipe(1);
    EXPECT_EQ(hub().phase(), Phase::compact);
    EXPECT_EQ(fakes.recipes.ran, std::vector<std::string>{"Build"});
    keys.held.clear();
    hub().showRecipes(false);
    EXPECT_TRUE(escapeTaken());
    EXPECT_EQ(logged.size(), 1u);
}

} // namespace
