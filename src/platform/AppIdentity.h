#pragma once
// Who an X11 window belongs to, as pure rules: the identity table (the data file's rows of
// identifier, WM_CLASS names, desktop-entry ids and kind), desktop entries as the freedesktop
// format writes them, and the resolution of a window's class to an identifier, a name and an
// icon name. No I/O here: the caller reads the files. Any thread.
#include "platform/KeySender.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AppKind { other, firefox, chromium, terminal };

struct IdentityRow {
    std::string id;
    std::vector<std::string> wmClasses;
    std::vector<std::string> desktopIds;
    AppKind kind = AppKind::other;
};

// The parts of a desktop entry ("<id>.desktop") the app uses.
struct DesktopEntry {
    std::string id;             // file name without ".desktop"
    std::string name;           // Name, localized when the entry has the user's language
    std::string icon;           // Icon: a theme name or an absolute path
    std::string exec;           // Exec, unparsed
    std::string startupWMClass; // StartupWMClass
    bool hidden = false;        // NoDisplay or Hidden
    // The fields below have initialisers, so a list written with only the fields above still
    // builds with warnings as errors.
    std::string type{};               // Type ("Application", "Link", ...)
    std::string tryExec{};            // TryExec: a program that must be installed, "" when none
    bool terminal = false;            // Terminal=true: it needs a terminal, which nothing here opens
    std::vector<std::string> names{}; // every Name, plain and localized, in file order
    std::string path{};               // where the entry was read from ("" when not from a file)
};

// The [Desktop Entry] group of a desktop entry's text; `locale` like "de_DE" picks Name[de_DE],
// then Name[de]. Nothing when the group or its Name is missing.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view id,
                                              std::string_view locale);

// The Exec line as an argument list: quoting and escapes undone, field codes (%f, %U, ...)
// removed, "%%" kept as "%". Nothing when the quoting is broken or no program is left.
std::optional<std::vector<std::string>> parseExec(std::string_view exec);

// The entry's Exec line as the argument list that starts it with `urls`: as parseExec, but %U and
// %F give every address as arguments of their own, %u and %f the first, %i "--icon" and the Icon,
// %c the Name, %k the entry's path; other field codes are dropped.
std::optional<std::vector<std::string>> execCommand(const DesktopEntry& entry,
                                                    const std::vector<std::string>& urls);
// Whether the Exec line takes several addresses at once (%U or %F).
bool takesManyUrls(std::string_view exec);

struct Identity {
    std::string bundleID; // "" when neither the table nor a desktop entry knows the class
    std::string name;
    std::string icon;      // the entry's Icon, "" when none
    std::string desktopId; // the entry used, "" when none
    AppKind kind = AppKind::other;
};

class IdentityTable {
public:
    // The data file's text; nothing when it is not the expected JSON.
    static std::optional<IdentityTable> parse(std::string_view json);

    const std::vector<IdentityRow>& rows() const { return rows_; }
    const IdentityRow* byId(std::string_view id) const;
    // The modifiers the command word stands for, usually and in terminals (X11 masks).
    std::uint8_t commandUsual = 0x04;
    std::uint8_t commandTerminal = 0x05;

    // A window class through the table, else the desktop entry whose StartupWMClass matches, or
    // whose id is the class lower-cased or ends in "." + class; else the class as its name.
    Identity resolve(std::string_view wmClass, const std::vector<DesktopEntry>& entries) const;

private:
    std::vector<IdentityRow> rows_;
};

} // namespace platform
