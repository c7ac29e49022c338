#pragma once
// Open at login: the desktop's autostart entry "$XDG_CONFIG_HOME/autostart/com.dorvent.tulo.desktop",
// which starts this program by its absolute path. On while the file exists and neither hides nor
// disables itself; off removes it. Also the quoting of a path for an entry's Exec line.
#include <optional>
#include <string>
#include <string_view>

namespace desktopEntry {
// The path as one Exec argument, as desktop entries require: a literal "%" as "%%"; a path with a
// reserved character (a space, a quote, "$", "\\"...) quoted, its backslashes escaped again
// for the file. None for a path holding
// a line break or another control character, which no entry line can carry.
std::optional<std::string> execArgument(std::string_view path);
// $XDG_CONFIG_HOME, or ~/.config when unset or not absolute.
std::string configHome();
} // namespace desktopEntry

class LoginItem {
public:
    // `file` the autostart entry, `program` this program's absolute path.
    LoginItem(std::string file, std::string program);
    // The entry for this program in the user's autostart folder.
    static LoginItem forThisProgram();

    bool on() const;
    // False when the entry could not be written or removed; the state is then as it was.
    bool set(bool on);
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string program_;
};
