/*
 * Checks how chord text such as "cmd+shift+t" becomes a key press on an X11 desktop. `parse` turns
 * the text into a key name, a key code and modifier flags, and `stroke` turns those into a keysym
 * with X11-side modifiers that depend on the kind of app in front. The first test guards the key
 * table that both steps rely on, and the two parameterized suites run tables of cases through each
 * step.
 */
#include "automation/KeyChord.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <set>

namespace {

using platform::AppKind;
using platform::KeyStroke;
using platform::modAlt;
using platform::modControl;
using platform::modShift;

// Guards the key table as a whole. Adding or removing a name means changing the count here, and
// the new name needs a keysym as well.
TEST(KeyChordTable, HoldsTheSixtyNineNamesOnceEachInLowerCase) {
    const auto& codes = KeyChord::codes();
    ASSERT_EQ(codes.size(), 69u);
    std::set<std::string> names;
    for (const auto& [name, code] : codes) {
        // `insert` reports false in `second` when the name is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(names.insert(name).second) << name;
        for (char c : name)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << name;
        // A keysym of 0 means no symbol, so this proves that a key which can be parsed can also be
        // sent.
        EXPECT_NE(KeyChord::keysym(name), 0u) << name;
    }
    // The first and last entries pin the order of the table. The numbers are macOS virtual key
    // codes, where `a` is 0 and `f12` is 111, not X11 keycodes.
    EXPECT_EQ(codes.front(), std::make_pair(std::string("a"), 0));
    EXPECT_EQ(codes.back(), std::make_pair(std::string("f12"), 111));
}

// One chord text and the parse it should give. When `sends` is false the remaining fields are
// placeholders, since the test returns before it reads them.
struct ChordCase {
    const char* label;
    const char* text;
    bool sends;
    const char* key;
    int code;
    std::uint32_t flags;
};

class ChordParse : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordParse, ReadsTheChordAsTheTablesSay) {
    const ChordCase& c = GetParam();
    const auto chord = KeyChord::parse(c.text);
    ASSERT_EQ(chord.has_value(), c.sends) << c.text;
    if (!chord) return;
    EXPECT_EQ(chord->key, c.key);
    EXPECT_EQ(chord->code, c.code);
    EXPECT_EQ(chord->flags, c.flags);
}

// Short names for the flag bits keep the table below readable. A chord's flags are these bits
// joined with or, and 0 means no modifier.
constexpr std::uint32_t cmd = KeyChord::command, sh = KeyChord::shift, opt = KeyChord::option,
                        ctl = KeyChord::control, fn = KeyChord::function;

// The last part of a chord is the key and the parts before it are modifiers, so "cmd+shift" and
// "cmd+" name no key and are refused. Parts are trimmed and compared without regard to case, which
// turns " CMD + Shift +T " into `t` with command and shift. An unknown modifier is skipped while
// an unknown key refuses the whole chord. `option`, `alt` and `opt` set the same bit, so the seven
// modifier words of "every_word" give five flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChordParse,
    ::testing::Values(ChordCase{"empty", "", false, "", 0, 0}, ChordCase{"only_plus", "+", false, "", 0, 0},
                      ChordCase{"ends_in_modifier", "cmd+shift", false, "", 0, 0},
                      ChordCase{"ends_in_plus", "cmd+", false, "", 0, 0},
                      ChordCase{"f13", "cmd+f13", false, "", 0, 0},
                      ChordCase{"keypad_enter_name", "kp_enter", false, "", 0, 0},
                      ChordCase{"plain", "cmd+shift+t", true, "t", 17, cmd | sh},
                      ChordCase{"capitals_and_spaces", " CMD + Shift +T ", true, "t", 17, cmd | sh},
                      ChordCase{"tabs_trimmed", "ctrl\t+\tc", true, "c", 8, ctl},
                      ChordCase{"enter", "enter", true, "enter", 36, 0},
                      ChordCase{"return", "Return", true, "return", 36, 0},
                      ChordCase{"delete_is_backspace", "delete", true, "delete", 51, 0},
                      ChordCase{"unknown_modifier_ignored", "hyper+cmd+k", true, "k", 40, cmd},
                      ChordCase{"every_word", "command+control+option+alt+opt+fn+shift+space", true, "space",
                                49, cmd | ctl | opt | fn | sh},
                      ChordCase{"backtick", "ctrl+`", true, "`", 50, ctl},
                      ChordCase{"backslash", "cmd+\\", true, "\\", 42, cmd},
                      ChordCase{"period", "cmd+.", true, ".", 47, cmd},
                      ChordCase{"f5", "f5", true, "f5", 96, 0},
                      ChordCase{"shift_digit", "shift+1", true, "1", 18, sh}),
    [](const auto& info) { return std::string(info.param.label); });

// A chord, the kind of app in front and the X11 stroke expected for that pair.
struct StrokeCase {
    const char* label;
    const char* chord;
    AppKind kind;
    KeyStroke stroke;
};

class ChordStroke : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(ChordStroke, BecomesTheStrokeOfThisDesktop) {
    const StrokeCase& c = GetParam();
    const auto chord = KeyChord::parse(c.chord);
    // Every chord in this table has to parse, since the test is about the second step only.
    ASSERT_TRUE(chord);
    const KeyStroke s = KeyChord::stroke(*chord, c.kind);
    EXPECT_EQ(s.keysym, c.stroke.keysym);
    EXPECT_EQ(int(s.modifiers), int(c.stroke.modifiers));
}

// Command becomes Control in ordinary apps but Control+Shift in a terminal, where plain Control+C
// interrupts the running program. A chord that says `ctrl` stays plain Control there, so "cmd+c"
// copies and "ctrl+c" interrupts. Option becomes Alt, `fn` has no counterpart and is dropped, and
// `delete` is the backspace key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChordStroke,
    ::testing::Values(
        StrokeCase{"cmd_is_control", "cmd+c", AppKind::other, {XK_c, modControl}},
        StrokeCase{"cmd_in_browser", "cmd+shift+t", AppKind::firefox, {XK_t, modControl | modShift}},
        StrokeCase{"cmd_in_terminal_copies", "cmd+c", AppKind::terminal, {XK_c, modControl | modShift}},
        StrokeCase{"cmd_in_terminal_pastes", "cmd+v", AppKind::terminal, {XK_v, modControl | modShift}},
        StrokeCase{"cmd_in_terminal_new_tab", "cmd+t", AppKind::terminal, {XK_t, modControl | modShift}},
        StrokeCase{"ctrl_in_terminal_interrupts", "ctrl+c", AppKind::terminal, {XK_c, modControl}},
        StrokeCase{"option_is_alt", "opt+y", AppKind::other, {XK_y, modAlt}},
        StrokeCase{"fn_dropped", "fn+f5", AppKind::other, {XK_F5, 0}},
        StrokeCase{"space_bare", "space", AppKind::other, {XK_space, 0}},
        StrokeCase{"delete", "delete", AppKind::other, {XK_BackSpace, 0}},
        StrokeCase{"enter", "enter", AppKind::other, {XK_Return, 0}},
        StrokeCase{"grave", "ctrl+`", AppKind::other, {XK_grave, modControl}},
        StrokeCase{"arrows", "cmd+left", AppKind::other, {XK_Left, modControl}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ChordStroke, FollowsTheCommandRuleOfTheDataFile) {
    const auto chord = KeyChord::parse("cmd+k");
    ASSERT_TRUE(chord);
    // The first field is what command means in ordinary apps and the second what it means in a
    // terminal. Both differ from the defaults in the table above, so the checks fail if the rule
    // passed in is ignored.
    const KeyChord::CommandRule rule{modAlt, modControl};
    EXPECT_EQ(int(KeyChord::stroke(*chord, AppKind::other, rule).modifiers), int(modAlt));
    EXPECT_EQ(int(KeyChord::stroke(*chord, AppKind::terminal, rule).modifiers), int(modControl));
}

} // namespace
