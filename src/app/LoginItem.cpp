/*
 * Keeps the open-at-login setting as a desktop entry and holds no copy of the state: `on` reads
 * the file at each call and `set` writes or removes it, so a change made by another program counts
 * at once. The `desktopEntry` helpers turn a path into an Exec argument and find the configuration
 * folder; `LinkHandler` uses the same quoting for its entries.
 */
#include "app/LoginItem.h"

#include "base/AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace desktopEntry {

std::optional<std::string> execArgument(std::string_view path) {
    // A path without reserved characters goes bare: simple launchers split Exec at spaces and
    // never undo quotes.
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string_view::npos) {
        std::string bare;
        for (char ch : path) {
            // The cast matters where `char` is signed: the bytes of a non-ASCII UTF-8 name would
            // be negative, fall below 0x20 and be refused.
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
            bare += ch;
            // A single "%" would start a field code: `/opt/50%off` becomes `/opt/50%%off`.
            if (ch == '%') bare += '%';
        }
        return bare;
    }
    std::string quoted = "\"";
    for (char ch : path) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return std::nullopt;
        switch (ch) {
        case '"':
        case '`':
        case '$':
            // The path `/a$b` is written as `"/a\\$b"`. Undoing the string escapes leaves
            // `"/a\$b"`, and undoing the quotes gives back `/a$b`.
            quoted += "\\\\"; // the quoting's backslash, itself escaped for the file
            quoted += ch;
            break;
        case '\\':
            // Puts four backslashes in the file for one in the path: the string escapes halve them
            // to two, the quoting to one.
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        default:
            quoted += ch;
        }
    }
    quoted += '"';
    return quoted;
}

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

} // namespace desktopEntry

LoginItem::LoginItem(std::string file, std::string program)
    : file_(std::move(file)), program_(std::move(program)) {}

LoginItem LoginItem::forThisProgram() {
    return LoginItem(desktopEntry::configHome() + "/autostart/com.dorvent.tulo.desktop",
                     QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath().toStdString());
}

bool LoginItem::on() const {
    const std::optional<std::string> text = base::readFile(file_, 1 << 20);
    if (!text) return false;
    // Only the main group counts; keys are matched as written, with spaces around "=" allowed.
    bool mainGroup = false;
    std::size_t start = 0;
    while (start <= text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!mainGroup) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
                s.pop_back();
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.erase(0, 1);
            return s;
        };
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        // The values must match exactly, and either key alone is enough to mean off. A readable
        // file with neither key counts as on.
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    return true;
}

bool LoginItem::set(bool on) {
    if (!on) {
        if (std::remove(file_.c_str()) == 0) return true;
        // A file that was not there is already off, so that counts as success.
        return errno == ENOENT;
    }
    const std::optional<std::string> exec = desktopEntry::execArgument(program_);
    if (!exec) return false;
    // The whole file is replaced, so a `Hidden=true` left in an older entry goes away and `on`
    // reads true afterwards.
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Tulo\n"
                              "Exec=" +
                              *exec +
                              "\n"
                              "X-GNOME-Autostart-enabled=true\n";
    return base::writeAtomically(file_, entry, true, 0644);
}
