/*
 * Translates the app's symbol names into Material Icons names and code points through one
 * compile-time table. Lookups go through find(), a binary search that depends on the table's
 * order, and a static assertion stops the build if that order is broken. The public functions
 * differ in how they treat an unknown name: codepoint() and glyph() substitute a fallback,
 * materialName() gives "help", and known() reports the miss.
 */
#include "shell/style/Symbols.h"

#include <algorithm>
#include <array>

namespace Symbols {

namespace {

// One row of the table. Several symbols may share an icon, as "folder" and "folder.fill" do, so a
// Material name or code point cannot be mapped back to a single symbol.
struct Entry {
    std::string_view name;     // the system symbol name the app uses
    std::string_view material; // the Material Icons name it stands for
    // Must belong to the icon named in material: glyph() uses only this number and materialName()
    // only the text, and nothing here checks that the two agree.
    char32_t codepoint;
};

// Sorted by name for binary search.
constexpr std::array table{
    Entry{"app.connected.to.app.below.fill", "account_tree", 0xe97a},
    Entry{"arrow.clockwise", "refresh", 0xe5d5},
    Entry{"arrow.down.app", "get_app", 0xe884},
    Entry{"arrow.down.app.fill", "get_app", 0xe884},
    Entry{"arrow.down.circle", "arrow_circle_down", 0xf181},
    Entry{"arrow.down.circle.fill", "arrow_circle_down", 0xf181},
    Entry{"arrow.right.circle", "arrow_circle_right", 0xeaaa},
    Entry{"arrow.up.left.and.arrow.down.right", "open_in_full", 0xf1ce},
    Entry{"arrow.uturn.backward", "undo", 0xe166},
    Entry{"backward.fill", "fast_rewind", 0xe020},
    Entry{"bell.fill", "notifications", 0xe7f4},
    Entry{"bold", "format_bold", 0xe238},
    Entry{"bookmark.fill", "bookmark", 0xe866},
    Entry{"brain", "psychology", 0xea4a},
    Entry{"bubble.left", "chat_bubble", 0xe0ca},
    Entry{"bubble.left.and.bubble.right.fill", "forum", 0xe0bf},
    Entry{"camera.viewfinder", "center_focus_weak", 0xe3b5},
    Entry{"capsule.portrait.tophalf.filled", "smart_button", 0xf1c1},
    Entry{"checkmark", "check", 0xe5ca},
    Entry{"checkmark.circle.fill", "check_circle", 0xe86c},
    Entry{"checkmark.diamond", "task_alt", 0xe2e6},
    Entry{"checkmark.seal.fill", "verified", 0xef76},
    Entry{"chevron.left", "chevron_left", 0xe5cb},
    Entry{"circle.dotted", "radio_button_unchecked", 0xe836},
    Entry{"clear", "clear_all", 0xe0b8},
    Entry{"clock.fill", "schedule", 0xe8b5},
    Entry{"command", "keyboard_command_key", 0xeae7},
    Entry{"cup.and.saucer.fill", "local_cafe", 0xe541},
    Entry{"curlybraces", "data_object", 0xead3},
    Entry{"cursorarrow.rays", "ads_click", 0xe762},
    Entry{"diamond.fill", "diamond", 0xead5},
    Entry{"doc", "insert_drive_file", 0xe24d},
    Entry{"doc.on.clipboard", "content_paste", 0xe14f},
    Entry{"doc.on.doc", "content_copy", 0xe14d},
    Entry{"doc.plaintext", "description", 0xe873},
    Entry{"doc.richtext", "article", 0xef42},
    Entry{"doc.text.magnifyingglass", "find_in_page", 0xe880},
    Entry{"equal.circle.fill", "calculate", 0xea5f},
    Entry{"exclamationmark.triangle", "warning_amber", 0xf083},
    Entry{"exclamationmark.triangle.fill", "warning", 0xe002},
    Entry{"eye", "visibility", 0xe8f4},
    Entry{"eye.fill", "visibility", 0xe8f4},
    Entry{"eye.slash", "visibility_off", 0xe8f5},
    Entry{"folder", "folder", 0xe2c7},
    Entry{"folder.badge.plus", "create_new_folder", 0xe2cc},
    Entry{"folder.fill", "folder", 0xe2c7},
    Entry{"forward.fill", "fast_forward", 0xe01f},
    Entry{"graduationcap.fill", "school", 0xe80c},
    Entry{"hammer.fill", "construction", 0xea3c},
    Entry{"hand.draw", "gesture", 0xe155},
    Entry{"hand.raised.fill", "pan_tool", 0xe925},
    Entry{"hand.tap.fill", "touch_app", 0xe913},
    Entry{"headphones", "headphones", 0xf01f},
    Entry{"heart.fill", "favorite", 0xe87d},
    Entry{"hourglass", "hourglass_empty", 0xe88b}, // the app's own "not yet" notices
    Entry{"info.circle", "info", 0xe88e},
    Entry{"italic", "format_italic", 0xe23f},
    Entry{"ladybug.fill", "bug_report", 0xe868},
    Entry{"link", "link", 0xe157},
    Entry{"lock.fill", "lock", 0xe897},
    Entry{"magnifyingglass", "search", 0xe8b6},
    Entry{"mic.badge.xmark", "mic_off", 0xe02b},
    Entry{"mic.fill", "mic", 0xe029},
    Entry{"mic.slash.fill", "mic_off", 0xe02b},
    Entry{"minus", "remove", 0xe15b},
    Entry{"moon.zzz.fill", "bedtime", 0xef44},
    Entry{"music.note", "music_note", 0xe405},
    Entry{"number", "tag", 0xe9ef},
    Entry{"paintpalette.fill", "palette", 0xe40a},
    Entry{"paperclip", "attach_file", 0xe226},
    Entry{"pause.fill", "pause", 0xe034},
    Entry{"pencil.tip", "edit", 0xe3c9},
    Entry{"person.2.fill", "people", 0xe7fb},
    Entry{"person.3.fill", "groups", 0xf233},
    Entry{"person.badge.plus", "person_add", 0xe7fe},
    Entry{"person.crop.circle.badge.plus", "person_add_alt_1", 0xef65},
    Entry{"phone.down.fill", "call_end", 0xe0b1},
    Entry{"photo.on.rectangle", "collections", 0xe3b6},
    Entry{"play.fill", "play_arrow", 0xe037},
    Entry{"playpause.fill", "play_circle", 0xe1c4},
    Entry{"plus", "add", 0xe145},
    Entry{"questionmark.folder", "folder_off", 0xeb83},
    Entry{"rectangle.dashed.badge.record", "screenshot_monitor", 0xec08},
    Entry{"rectangle.on.rectangle", "filter_none", 0xe3e0},
    Entry{"return", "keyboard_return", 0xe31b},
    Entry{"rotate.right", "rotate_right", 0xe41a},
    Entry{"ruler.fill", "straighten", 0xe41c},
    Entry{"scope", "track_changes", 0xe8e1},
    Entry{"shippingbox.fill", "inventory_2", 0xe1a1},
    Entry{"sidebar.left", "view_sidebar", 0xf114},
    Entry{"slider.horizontal.3", "tune", 0xe429},
    Entry{"snowflake", "ac_unit", 0xeb3b},
    Entry{"sparkle", "flare", 0xe3e4},
    Entry{"sparkles", "auto_awesome", 0xe65f},
    Entry{"stop.circle.fill", "stop_circle", 0xef71},
    Entry{"stop.fill", "stop", 0xe047},
    Entry{"sun.max.fill", "wb_sunny", 0xe430},
    Entry{"terminal", "terminal", 0xeb8e},
    Entry{"terminal.fill", "terminal", 0xeb8e},
    Entry{"text.alignleft", "format_align_left", 0xe236},
    Entry{"text.bubble", "chat", 0xe0b7},
    Entry{"text.viewfinder", "document_scanner", 0xe5fa},
    Entry{"tray", "inbox", 0xe156},
    Entry{"tray.and.arrow.down", "move_to_inbox", 0xe168},
    Entry{"tray.and.arrow.down.fill", "move_to_inbox", 0xe168},
    Entry{"tray.full", "inbox", 0xe156},
    Entry{"underline", "format_underlined", 0xe249},
    Entry{"video.fill", "videocam", 0xe04b},
    Entry{"wand.and.stars", "auto_fix_high", 0xe663},
    Entry{"waveform", "graphic_eq", 0xe1b8},
    Entry{"wifi.exclamationmark", "wifi_off", 0xe648},
    Entry{"xmark", "close", 0xe5cd},
    Entry{"xmark.circle.fill", "cancel", 0xe5c9},
    Entry{"xmark.octagon.fill", "dangerous", 0xe99a},
};

// Compares each name with its predecessor using strict less-than, so a duplicate fails as well as
// a misplaced row. The order is by character, with a prefix first: "eye", "eye.fill", "eye.slash".
// Starting at 1 keeps i - 1 inside the table.
constexpr bool sorted() {
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(table[i - 1].name < table[i].name)) return false;
    return true;
}
// Checked during compilation, so placing "folder.fill" before "folder.badge.plus" breaks the build
// instead of making the binary search miss entries at run time.
static_assert(sorted(), "keep the symbol table sorted by name");

// Returns the row for an exact, case-sensitive match, or null. The pointer refers to the constant
// table, so it stays valid while the program runs.
const Entry* find(std::string_view name) {
    // Finds the first row whose name is not less than the one sought, which is the match if there
    // is one and otherwise the place where it would be inserted.
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name < n; });
    // Both checks are needed. "zzz" sorts after the last row and gives end(), which must not be
    // dereferenced; "eye.x" stops at "folder", a real row with another name. An empty name stops
    // at the first row and fails the comparison too.
    return it != table.end() && it->name == name ? &*it : nullptr;
}

} // namespace

char32_t codepoint(std::string_view name) {
    const Entry* e = find(name);
    // An unknown name still yields a code point, so callers always have something to draw.
    return e ? e->codepoint : fallbackCodepoint;
}

// Lets callers tell a real symbol from a substituted one, which the result of codepoint() alone
// does not say.
bool known(std::string_view name) {
    return find(name) != nullptr;
}

QString glyph(std::string_view name) {
    const char32_t cp = codepoint(name);
    // The length of 1 is passed explicitly because cp is a single value without a terminating
    // zero. The table's code points lie in Unicode's private use area, so the string shows the
    // intended icon only in a font that assigns them.
    return QString::fromUcs4(&cp, 1);
}

std::string_view materialName(std::string_view name) {
    const Entry* e = find(name);
    // Both results view string literals, so the returned view does not depend on the lifetime of
    // the name passed in.
    return e ? e->material : std::string_view("help");
}

// Lists the app's symbol names in table order, which is sorted. The vector belongs to the caller,
// but its views point at the table's literals and remain valid after the vector is gone.
std::vector<std::string_view> names() {
    std::vector<std::string_view> out;
    // The final size is known, so one allocation is enough.
    out.reserve(table.size());
    for (const auto& e : table)
        out.push_back(e.name);
    return out;
}

} // namespace Symbols
