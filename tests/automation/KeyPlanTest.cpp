/*
 * Checks the order of key events that delivers one stroke while the user may still be holding
 * other keys. `plan` receives the held keys, the modifiers the stroke needs and the main key, and
 * returns a list of presses and releases. The tests compare that list in full, so neither the
 * order nor the number of events can change unnoticed.
 */
#include "platform/x11/KeyPlan.h"

#include <gtest/gtest.h>

namespace {

using platform::keyplan::Event;
using platform::keyplan::plan;

// The expected lists use the same constants, so what matters for the tests is that the five codes
// differ.
constexpr std::uint8_t ctrlL = 37, altL = 64, shiftL = 50, superL = 133, key = 28;

// One input and its full event list. In an event, `true` is a press and `false` a release.
struct PlanCase {
    const char* label;
    std::vector<std::uint8_t> held;
    std::vector<std::uint8_t> mods;
    std::vector<Event> events;
};

class ReleasePlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ReleasePlan, SendsExactlyTheStrokesModifiers) {
    const PlanCase& c = GetParam();
    EXPECT_EQ(plan(c.held, c.mods, key), c.events);
}

// Held keys are released first, then the modifiers go down, the key is tapped, and the modifiers
// come up in reverse order. With Control and Alt held and Control+Shift wanted, Control is
// released and pressed again although it is in both lists. Keys the user held are not pressed
// again at the end, and a code listed twice gives one event.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReleasePlan,
    ::testing::Values(PlanCase{"bare", {}, {}, {{key, true}, {key, false}}},
                      PlanCase{"held_keys_let_go_and_not_pressed_again",
                               {ctrlL, altL},
                               {},
                               {{ctrlL, false}, {altL, false}, {key, true}, {key, false}}},
                      PlanCase{"held_control_alt_then_control_shift",
                               {ctrlL, altL},
                               {ctrlL, shiftL},
                               {{ctrlL, false},
                                {altL, false},
                                {ctrlL, true},
                                {shiftL, true},
                                {key, true},
                                {key, false},
                                {shiftL, false},
                                {ctrlL, false}}},
                      PlanCase{"super_released",
                               {superL},
                               {ctrlL},
                               {{superL, false}, {ctrlL, true}, {key, true}, {key, false}, {ctrlL, false}}},
                      PlanCase{"duplicates_once",
                               {altL, altL},
                               {ctrlL, ctrlL},
                               {{altL, false}, {ctrlL, true}, {key, true}, {key, false}, {ctrlL, false}}}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
