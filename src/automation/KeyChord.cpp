/*
 * Turns chord texts into data and that data into key strokes, with one constant table behind the
 * key lookups. parse lower-cases and splits the text, finds the key in the table and gathers the
 * modifier flags; stroke takes the resulting Chord, looks its key up again for the key symbol and
 * maps the flags to this desktop's modifiers. The table does not change, so pointers into it stay
 * valid for the whole run and callers share no mutable state.
 */
#include "automation/KeyChord.h"

#include <X11/keysym.h>
#include <algorithm>

namespace KeyChord {
namespace {

// Names are unique but codes are not: "return" and "enter" share 36, so a code does not lead back
// to a single name.
struct Name {
    const char* name;
    int code;
    std::uint32_t keysym;
};

// The fixed list, in order: name, standard key code, X key symbol.
constexpr Name table[] = {
    {"a", 0, XK_a},
    {"s", 1, XK_s},
    {"d", 2, XK_d},
    {"f", 3, XK_f},
    {"h", 4, XK_h},
    {"g", 5, XK_g},
    {"z", 6, XK_z},
    {"x", 7, XK_x},
    {"c", 8, XK_c},
    {"v", 9, XK_v},
    {"b", 11, XK_b},
    {"q", 12, XK_q},
    {"w", 13, XK_w},
    {"e", 14, XK_e},
    {"r", 15, XK_r},
    {"y", 16, XK_y},
    {"t", 17, XK_t},
    {"1", 18, XK_1},
    {"2", 19, XK_2},
    {"3", 20, XK_3},
    {"4", 21, XK_4},
    {"6", 22, XK_6},
    {"5", 23, XK_5},
    {"=", 24, XK_equal},
    {"9", 25, XK_9},
    {"7", 26, XK_7},
    {"-", 27, XK_minus},
    {"8", 28, XK_8},
    {"0", 29, XK_0},
    {"]", 30, XK_bracketright},
    {"o", 31, XK_o},
    {"u", 32, XK_u},
    {"[", 33, XK_bracketleft},
    {"i", 34, XK_i},
    {"p", 35, XK_p},
    {"return", 36, XK_Return},
    {"enter", 36, XK_Return},
    {"l", 37, XK_l},
    {"j", 38, XK_j},
    {"'", 39, XK_apostrophe},
    {"k", 40, XK_k},
    {";", 41, XK_semicolon},
    {"\\", 42, XK_backslash},
    {",", 43, XK_comma},
    {"/", 44, XK_slash},
    {"n", 45, XK_n},
    {"m", 46, XK_m},
    {".", 47, XK_period},
    {"tab", 48, XK_Tab},
    {"space", 49, XK_space},
    {"`", 50, XK_grave},
    {"delete", 51, XK_BackSpace},
    {"esc", 53, XK_Escape},
    {"left", 123, XK_Left},
    {"right", 124, XK_Right},
    {"down", 125, XK_Down},
    {"up", 126, XK_Up},
    {"f1", 122, XK_F1},
    {"f2", 120, XK_F2},
    {"f3", 99, XK_F3},
    {"f4", 118, XK_F4},
    {"f5", 96, XK_F5},
    {"f6", 97, XK_F6},
    {"f7", 98, XK_F7},
    {"f8", 100, XK_F8},
    {"f9", 101, XK_F9},
    {"f10", 109, XK_F10},
    {"f11", 103, XK_F11},
    {"f12", 111, XK_F12},
};

// Linear search with an exact, case-sensitive match, so names must come in lower case: "t" gives
// code 17, "T" gives nothing. parse lower-cases first; code and keysym pass the name on as it is.
const Name* find(std::string_view name) {
    for (const Name& n : table)
        if (name == n.name) return &n;
    return nullptr;
}

// Spellings of one modifier share a flag. No value means the word is not a modifier, which parse
// skips without failing.
std::optional<std::uint32_t> modifier(std::string_view word) {
    if (word == "cmd" || word == "command") return command;
    if (word == "shift") return shift;
    if (word == "opt" || word == "option" || word == "alt") return option;
    if (word == "ctrl" || word == "control") return control;
    if (word == "fn") return function;
    return std::nullopt;
}

// The result is a view into the caller's characters, so those must outlive it. A piece made of
// blanks comes out empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

const std::vector<std::pair<std::string, int>>& codes() {
    // Built from the table on the first call, which the language makes thread-safe, and kept until
    // the program ends, so the returned reference stays valid.
    static const std::vector<std::pair<std::string, int>> list = [] {
        std::vector<std::pair<std::string, int>> v;
        for (const Name& n : table)
            v.emplace_back(n.name, n.code);
        return v;
    }();
    return list;
}

std::optional<int> code(std::string_view name) {
    if (const Name* n = find(name)) return n->code;
    return std::nullopt;
}

std::uint32_t keysym(std::string_view name) {
    const Name* n = find(name);
    return n ? n->keysym : 0;
}

std::optional<Chord> parse(std::string_view text) {
    // The pieces below are views into this copy, so it must stay alive and unchanged until the
    // chord is built.
    std::string lower(text);
    // ASCII only: every name and word of the tables is ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch); });
    std::vector<std::string_view> pieces;
    std::string_view rest(lower);
    while (true) {
        // With no "+" left, find gives npos and substr takes the whole rest, so the last piece is
        // stored before the loop ends.
        const std::size_t plus = rest.find('+');
        std::string_view piece = rest.substr(0, plus);
        if (!piece.empty()) pieces.push_back(trim(piece));
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    if (pieces.empty()) return std::nullopt;
    const Name* key = find(pieces.back());
    if (!key) return std::nullopt;
    // The key is copied from the table's spelling. "enter" stays "enter", so its chord differs
    // from the "return" one under == although both have code 36.
    Chord chord{key->name, key->code, 0};
    // Stops before the last piece, which is the key. "Cmd+Shift+T" gives 0x100000 | 0x20000 =
    // 0x120000 with code 17; a repeated modifier changes nothing.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        if (auto flag = modifier(pieces[i])) chord.flags |= *flag;
    return chord;
}

platform::KeyStroke stroke(const Chord& chord, platform::AppKind kind, const CommandRule& rule) {
    platform::KeyStroke s;
    s.keysym = keysym(chord.key);
    // With the default rule "cmd+c" becomes Control+C in most apps but Control+Shift+C in a
    // terminal, which keeps it apart from "ctrl+c" there.
    if (chord.flags & command)
        s.modifiers |= kind == platform::AppKind::terminal ? rule.terminal : rule.usual;
    if (chord.flags & control) s.modifiers |= platform::modControl;
    if (chord.flags & option) s.modifiers |= platform::modAlt;
    if (chord.flags & shift) s.modifiers |= platform::modShift;
    return s;
}

} // namespace KeyChord
