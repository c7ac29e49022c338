/*
 * Reads desktop entries and the identity table from text, splits Exec lines into arguments, and
 * works out which application a window class belongs to. Parsed entries feed both execCommand,
 * which fills in field codes, and IdentityTable::resolve, which takes name and icon from them.
 * parseExec and execCommand share one splitter that differs only in whether it is given an entry.
 * Input that can't be used gives an empty optional, while smaller faults such as a malformed table
 * row are skipped.
 */
#include "platform/AppIdentity.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Only ASCII letters change, whatever the process locale is; bytes of UTF-8 characters pass
    // through, so accented letters match only in the same case.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lower(a) == lower(b);
}

std::string_view trim(std::string_view s) {
    // The carriage return is included so that text with CRLF line ends parses the same.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Value escapes of the desktop entry format (\s \n \t \r \\).
std::string unescapeValue(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char n = v[++i];
            // A character with no special meaning stands for itself, so "\;" gives ";" and "\\"
            // gives one backslash. A single backslash at the very end is kept.
            out += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

AppKind kindOf(const std::string& s) {
    if (s == "firefox") return AppKind::firefox;
    if (s == "chromium") return AppKind::chromium;
    if (s == "terminal") return AppKind::terminal;
    return AppKind::other;
}

std::uint8_t maskOf(const nlohmann::json& list) {
    // Bits are joined as in X11's modifier mask: control and shift give 0x04 | 0x01 = 0x05.
    // Unknown words add nothing, and a value that isn't a list gives 0.
    std::uint8_t m = 0;
    if (!list.is_array()) return m;
    for (const auto& w : list) {
        if (!w.is_string()) continue;
        const std::string s = w.get<std::string>();
        if (s == "control") m |= 0x04;
        if (s == "shift") m |= 0x01;
        if (s == "alt") m |= 0x08;
    }
    return m;
}

std::vector<std::string> strings(const nlohmann::json& v) {
    std::vector<std::string> out;
    if (v.is_array())
        for (const auto& s : v)
            if (s.is_string()) out.push_back(s.get<std::string>());
    return out;
}

} // namespace

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view id,
                                              std::string_view locale) {
    DesktopEntry e;
    e.id = std::string(id);
    // Encoding and modifier are cut off: "de_DE.UTF-8" leaves "de_DE" here and "de" below. For a
    // plain "de" both are equal, and Name[de] is then taken as the full match.
    const std::string full(locale.substr(0, locale.find_first_of(".@")));
    const std::string lang = full.substr(0, full.find('_'));
    std::string plain, byFull, byLang;
    bool inEntry = false, seenEntry = false;
    std::size_t pos = 0;
    // A last line without a newline is still read: its end is set to the text's size, and pos then
    // steps past it, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Other groups, such as desktop actions, have a Name and Exec of their own that must
            // not replace the main ones.
            inEntry = line == "[Desktop Entry]";
            seenEntry = seenEntry || inEntry;
            continue;
        }
        if (!inEntry) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        // Cut at the first "=", so later ones stay in the value. Trimming comes before unescaping,
        // so a space written as "\s" survives at either end. For Exec this is the first of two
        // levels of escapes; splitExec undoes the second.
        const std::string value = unescapeValue(trim(line.substr(eq + 1)));
        if (key == "Name" || (key.substr(0, 5) == "Name[" && key.back() == ']')) e.names.push_back(value);
        // A repeated key overwrites the earlier value, except that hidden, once set, is not taken
        // back by a later false.
        if (key == "Name")
            plain = value;
        else if (!full.empty() && key == "Name[" + full + "]")
            byFull = value;
        else if (!lang.empty() && key == "Name[" + lang + "]")
            byLang = value;
        else if (key == "Icon")
            e.icon = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "StartupWMClass")
            e.startupWMClass = value;
        else if ((key == "NoDisplay" || key == "Hidden") && value == "true")
            e.hidden = true;
        else if (key == "Type")
            e.type = value;
        else if (key == "TryExec")
            e.tryExec = value;
        else if (key == "Terminal")
            e.terminal = value == "true";
    }
    if (!seenEntry || plain.empty()) return std::nullopt;
    // An empty translation counts as missing, and the choice falls to the language and then to the
    // plain Name.
    e.name = !byFull.empty() ? byFull : !byLang.empty() ? byLang : plain;
    return e;
}

namespace {

// The Exec grammar: quoting and its escapes undone; outside quotes a field code is expanded from
// the entry and the addresses, or dropped when there is no entry.

std::optional<std::vector<std::string>> splitExec(std::string_view exec, const DesktopEntry* entry,
                                                  const std::vector<std::string>* urls) {
    // The program is never a field code's expansion (an address would be run).
    const std::size_t start = exec.find_first_not_of(" \t");
    // "%U app" is refused, while "%%" may come first because it stands for a plain percent sign
    // and not for an expansion.
    if (start != std::string_view::npos && exec[start] == '%' && start + 1 < exec.size() &&
        exec[start + 1] != '%')
        return std::nullopt;
    std::vector<std::string> args;
    std::string cur;
    // inArg says an argument has begun, quoted that we are between quotes, and wasQuoted that the
    // argument had quotes at all. The last one lets "" count as a real, empty argument.
    bool inArg = false, quoted = false, wasQuoted = false;
    auto endArg = [&] {
        // An argument that was only a dropped field code leaves nothing behind.
        if (inArg && (!cur.empty() || wasQuoted)) args.push_back(cur);
        cur.clear();
        inArg = wasQuoted = false;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char ch = exec[i];
        // Between quotes blanks and percent signs are ordinary text. A backslash goes only before
        // a quote, backtick, dollar or backslash; before anything else it stays.
        if (quoted) {
            if (ch == '"') {
                // The argument goes on after the closing quote, so a"b c"d becomes the single
                // argument ab cd.
                quoted = false;
            } else if (ch == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                cur += exec[++i];
            } else {
                cur += ch;
            }
            continue;
        }
        if (ch == ' ' || ch == '\t') {
            endArg();
            continue;
        }
        if (ch == '"') {
            inArg = quoted = wasQuoted = true;
            continue;
        }
        // A percent sign as the very last character has no code after it and is kept as text.
        if (ch == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == '%') {
                inArg = true;
                cur += '%';
                continue;
            }
            // True when the code stands alone between blanks. Only then may it become several
            // arguments; within a longer word such as --open=%U just the first address is put in.
            const bool whole = !inArg && (i + 1 == exec.size() || exec[i + 1] == ' ' || exec[i + 1] == '\t');
            inArg = true;
            // Without an entry the code vanishes, and endArg leaves out the argument if nothing
            // else was in it.
            if (!entry) continue;
            const std::vector<std::string> none;
            const std::vector<std::string>& list = urls ? *urls : none;
            switch (code) {
            case 'U':
            case 'F':
                if (whole) {
                    // With two addresses "app %U" gives three arguments, and with none just the
                    // program. They go straight into args, so inArg is cleared to show that no
                    // argument is open.
                    args.insert(args.end(), list.begin(), list.end());
                    inArg = false;
                } else if (!list.empty()) {
                    cur += list.front();
                }
                break;
            case 'u':
            case 'f':
                if (!list.empty()) cur += list.front();
                break;
            case 'i':
                // The option and the icon name are two arguments, so %i within a word, or for an
                // entry without an icon, adds nothing.
                if (whole && !entry->icon.empty()) {
                    args.emplace_back("--icon");
                    args.push_back(entry->icon);
                    inArg = false;
                }
                break;
            case 'c':
                cur += entry->name;
                break;
            case 'k':
                cur += entry->path;
                break;
            default:
                break; // deprecated codes are dropped
            }
            continue;
        }
        inArg = true;
        cur += ch;
    }
    // A quote left open makes the whole line unusable, since where its argument ends can't be
    // known.
    if (quoted) return std::nullopt;
    endArg();
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

} // namespace

std::optional<std::vector<std::string>> parseExec(std::string_view exec) {
    // Without an entry, field codes have nothing to expand to. Empty arguments are removed as
    // well, so app "" x gives app and x here, while execCommand keeps the empty one.
    auto args = splitExec(exec, nullptr, nullptr);
    if (!args) return args;
    // Quoted empty arguments are kept only where a program can use them: never as the program.
    args->erase(std::remove(args->begin(), args->end(), std::string()), args->end());
    if (args->empty()) return std::nullopt;
    return args;
}

std::optional<std::vector<std::string>> execCommand(const DesktopEntry& entry,
                                                    const std::vector<std::string>& urls) {
    return splitExec(entry.exec, &entry, &urls);
}

bool takesManyUrls(std::string_view exec) {
    bool quoted = false;
    // Stops one short of the end because each step looks at the next character. The quoting is
    // followed as in splitExec, so a %U between quotes doesn't count.
    for (std::size_t i = 0; i + 1 < exec.size(); ++i) {
        if (exec[i] == '"') quoted = !quoted;
        if (quoted) {
            // Skips the escaped character, so that an escaped quote doesn't end the quoted part.
            if (exec[i] == '\\') ++i;
            continue;
        }
        if (exec[i] == '%') {
            if (exec[i + 1] == 'U' || exec[i + 1] == 'F') return true;
            // Steps over the code's letter. In "%%U" this passes the second percent sign, so the U
            // is read as plain text.
            ++i;
        }
    }
    return false;
}

std::optional<IdentityTable> IdentityTable::parse(std::string_view json) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which is no object
    // and so fails the next check.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object() || !doc.contains("apps") || !doc["apps"].is_array()) return std::nullopt;
    IdentityTable t;
    for (const auto& row : doc["apps"]) {
        if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
        IdentityRow r;
        r.id = row["id"].get<std::string>();
        if (row.contains("wmClass")) r.wmClasses = strings(row["wmClass"]);
        if (row.contains("desktop")) r.desktopIds = strings(row["desktop"]);
        if (row.contains("kind") && row["kind"].is_string()) r.kind = kindOf(row["kind"].get<std::string>());
        t.rows_.push_back(std::move(r));
    }
    if (doc.contains("command") && doc["command"].is_object()) {
        const auto& c = doc["command"];
        // A missing key leaves the default mask in place, but a key that is present replaces it,
        // even with 0 if its list names no known modifier.
        if (c.contains("usual")) t.commandUsual = maskOf(c["usual"]);
        if (c.contains("terminal")) t.commandTerminal = maskOf(c["terminal"]);
    }
    return t;
}

const IdentityRow* IdentityTable::byId(std::string_view id) const {
    // Compared with case, and the first of equal identifiers wins. The pointer leads into this
    // table and is good only as long as the table is.
    for (const IdentityRow& r : rows_)
        if (r.id == id) return &r;
    return nullptr;
}

Identity IdentityTable::resolve(std::string_view wmClass, const std::vector<DesktopEntry>& entries) const {
    Identity out;
    auto fromEntry = [&](const DesktopEntry& e) {
        out.name = e.name;
        out.icon = e.icon;
        out.desktopId = e.id;
    };
    // The table comes before all desktop entries, and the first row that lists the class decides,
    // even if none of its entries is installed; the class then serves as the name.
    for (const IdentityRow& r : rows_) {
        if (std::none_of(r.wmClasses.begin(), r.wmClasses.end(),
                         [&](const std::string& c) { return equalsNoCase(c, wmClass); }))
            continue;
        out.bundleID = r.id;
        out.kind = r.kind;
        // The row's order sets the preference, not the order of entries: the first listed id that
        // is present supplies name and icon.
        for (const std::string& d : r.desktopIds) {
            auto it = std::find_if(entries.begin(), entries.end(),
                                   [&](const DesktopEntry& e) { return e.id == d; });
            if (it != entries.end()) {
                fromEntry(*it);
                break;
            }
        }
        if (out.name.empty()) out.name = std::string(wmClass);
        return out;
    }
    if (wmClass.empty()) return out;
    const std::string cls = lower(wmClass);
    const DesktopEntry* found = nullptr;
    // All entries are tried by StartupWMClass before any is tried by id, so an explicit statement
    // wins over a likeness of names wherever it stands in the list.
    for (const DesktopEntry& e : entries)
        if (!e.startupWMClass.empty() && equalsNoCase(e.startupWMClass, wmClass)) {
            found = &e;
            break;
        }
    if (!found)
        for (const DesktopEntry& e : entries) {
            const std::string id = lower(e.id);
            // Class "Editor" fits id "org.example.Editor": the lowered id has 18 characters, and
            // from 18 - 6 - 1 = 11 it reads ".editor". The dot demands a whole last part, so
            // "texteditor" doesn't fit. The size check keeps the subtraction from going below
            // zero.
            if (id == cls || (id.size() > cls.size() &&
                              id.compare(id.size() - cls.size() - 1, std::string::npos, "." + cls) == 0)) {
                found = &e;
                break;
            }
        }
    if (!found) {
        // bundleID stays empty, which tells the caller that the class is unknown, though there is
        // a name to show.
        out.name = std::string(wmClass);
        return out;
    }
    fromEntry(*found);
    // An entry the table lists under an identifier of its own takes that identifier.
    for (const IdentityRow& r : rows_)
        if (std::find(r.desktopIds.begin(), r.desktopIds.end(), found->id) != r.desktopIds.end()) {
            out.bundleID = r.id;
            out.kind = r.kind;
            return out;
        }
    // With no row for it the entry's own id becomes the identifier, and the kind stays other.
    out.bundleID = found->id;
    return out;
}

} // namespace platform
