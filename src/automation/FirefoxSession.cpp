/*
 * Turns Firefox's compressed session file into tab records. The caller gets a path from
 * sessionFile, which relies on profiles, and hands it to read, which loads the bytes and passes
 * them through decompress and parse. The resulting Session then feeds tabs or frontTab. Parsing
 * streams through Reader, which builds no JSON tree and uses a stack of roles to know where it is.
 * Nothing is kept between calls.
 */
#include "automation/FirefoxSession.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <lz4.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace FirefoxSession {
namespace {

// The closing zero is the eighth byte of the signature itself, which is why it is compared by
// length and not as a C string.
constexpr char magic[8] = {'m', 'o', 'z', 'L', 'z', '4', '0', '\0'};

std::string cap(std::string s) {
    if (s.size() <= maxTitleBytes) return s;
    std::size_t n = maxTitleBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte
    // that starts it. If a three-byte character fills bytes 510 to 512, n goes from 512 to 510 and
    // the whole character is left out.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
    return s;
}

// Keeps only what the tab list needs while the parser walks the whole text.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
public:
    Session session;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return number(v); }
    bool number_unsigned(number_unsigned_t v) override {
        // Limited before the cast, since a huge unsigned value would turn negative as a signed
        // one.
        return number(v > 1'000'000 ? 1'000'000 : std::int64_t(v));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& s) override {
        // Only strings directly inside an entry count. An object nested in the entry has its own
        // frame with the role `other`, so its "url" cannot overwrite the entry's. An oversized
        // address becomes empty, and usable later drops that tab.
        if (!stack_.empty() && stack_.back().role == Role::entry) {
            if (stack_.back().key == "url")
                entry_.url = s.size() <= maxUrlBytes ? s : std::string();
            else if (stack_.back().key == "title")
                entry_.title = cap(s);
        }
        return scalar();
    }
    // An object's role follows from the array around it, and start_array gives that array a role
    // only for the right key under the right parent. Anything below an unknown key therefore stays
    // `other` and is walked without being stored.
    bool start_object(std::size_t) override {
        Role role = Role::other;
        if (stack_.empty())
            role = Role::root;
        else if (stack_.back().role == Role::windows)
            role = Role::window;
        else if (stack_.back().role == Role::tabs)
            role = Role::tab;
        else if (stack_.back().role == Role::entries)
            role = Role::entry;
        if (role == Role::window) session.windows.emplace_back();
        if (role == Role::tab) {
            // Clears what the previous tab left, so a tab without "entries" or "index" does not
            // inherit them.
            entries_.clear();
            index_ = 1;
        }
        if (role == Role::entry) entry_ = {};
        return push(role);
    }
    bool end_object() override {
        // Copied first because the pop destroys the frame.
        const Role role = stack_.back().role;
        stack_.pop_back();
        if (role == Role::entry) entries_.push_back(std::move(entry_));
        if (role == Role::tab && !session.windows.empty()) {
            Tab t;
            // Resolved only when the tab closes, as "index" may come before or after "entries".
            // With three entries, index 2 picks the second, while 0 or 4 leaves the tab empty.
            if (index_ >= 1 && std::size_t(index_) <= entries_.size()) t = entries_[std::size_t(index_ - 1)];
            // An empty tab is appended as well, because the window's "selected" number counts
            // positions in this list.
            session.windows.back().tabs.push_back(std::move(t));
            entries_.clear();
        }
        return true;
    }
    bool start_array(std::size_t) override {
        Role role = Role::other;
        if (!stack_.empty()) {
            const Frame& f = stack_.back();
            if (f.role == Role::root && f.key == "windows")
                role = Role::windows;
            else if (f.role == Role::window && f.key == "tabs")
                role = Role::tabs;
            else if (f.role == Role::tab && f.key == "entries")
                role = Role::entries;
        }
        return push(role);
    }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool key(string_t& k) override {
        // Only short keys matter; longer ones are remembered as nothing.
        stack_.back().key = k.size() <= 16 ? k : std::string();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    static constexpr std::size_t maxUrlBytes = std::size_t{64} * 1024;
    enum class Role { root, windows, window, tabs, tab, entries, entry, other };
    struct Frame {
        Role role;
        std::string key;
    };

    bool push(Role role) {
        // Returning false makes the parser stop, so a document with a 257th open level is refused
        // as a whole.
        if (stack_.size() >= std::size_t(maxDepth)) return false;
        stack_.push_back({role, {}});
        return true;
    }
    bool scalar() { return true; }
    bool number(std::int64_t v) {
        if (stack_.empty()) return true;
        const Frame& f = stack_.back();
        // The clamp makes the value fit an int and keeps negatives negative, so the later checks
        // for at least 1 turn them away.
        const int n = int(std::clamp<std::int64_t>(v, -1, 1'000'000));
        if (f.role == Role::tab && f.key == "index")
            index_ = n;
        else if (f.role == Role::window && f.key == "selected" && !session.windows.empty())
            session.windows.back().selected = n;
        else if (f.role == Role::root && f.key == "selectedWindow")
            session.selectedWindow = n;
        return true;
    }

    // The containers now open, outermost first; each frame's key is the last one read in that
    // object.
    std::vector<Frame> stack_;
    std::vector<Tab> entries_;
    Tab entry_;
    int index_ = 1;
};

bool startsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool usable(const std::string& url) {
    // "http" covers https too. Pages such as about:blank are left out.
    return startsWith(url, "http") || startsWith(url, "file");
}

} // namespace

std::optional<std::string> decompress(std::string_view file) {
    // Twelve bytes are the signature plus the four size bytes, so the reads of p and the substr
    // below stay in range.
    if (file.size() < 12 || std::memcmp(file.data(), magic, 8) != 0) return std::nullopt;
    // Unsigned bytes keep values above 127 from being sign-extended. The bytes 00 01 00 00 give a
    // size of 256.
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + 8);
    const std::uint64_t size = std::uint64_t(p[0]) | std::uint64_t(p[1]) << 8 | std::uint64_t(p[2]) << 16 |
                               std::uint64_t(p[3]) << 24;
    // Checked before anything is allocated.
    if (size > maxTextBytes || size > std::uint64_t(LZ4_MAX_INPUT_SIZE) * 255) return std::nullopt;
    const std::string_view block = file.substr(12);
    // Keeps the block length within an int for the call below; the text cap does the same for the
    // output size.
    if (block.size() > std::size_t(LZ4_MAX_INPUT_SIZE)) return std::nullopt;
    // One LZ4 block expands at most 255-fold: a larger stated size cannot be honest.
    if (size > std::uint64_t(block.size()) * 255 + 16) return std::nullopt;
    std::string out(std::size_t(size), '\0');
    const int n = LZ4_decompress_safe(block.data(), out.data(), int(block.size()), int(size));
    // A negative result means a malformed block; a shorter output than stated is refused too.
    if (n < 0 || std::uint64_t(n) != size) return std::nullopt;
    return out;
}

std::optional<Session> parse(std::string_view json) {
    Reader r;
    // The last two flags make text after the JSON value an error and let comments pass.
    if (!nlohmann::json::sax_parse(json, &r, nlohmann::json::input_format_t::json, true, true))
        return std::nullopt;
    return std::move(r.session);
}

std::vector<std::string> profiles(std::string_view ini, const std::string& root) {
    std::vector<std::string> installs, defaults;
    std::string section, path;
    bool relative = true, isDefault = false;
    // Decides on a section only once it is complete, because its keys can come in any order. It
    // then resets the fields, with paths taken as relative unless the next section says otherwise.
    auto flush = [&] {
        if (startsWith(section, "Profile") && isDefault && !path.empty())
            defaults.push_back(relative ? root + "/" + path : path);
        path.clear();
        relative = true;
        isDefault = false;
    };
    std::size_t pos = 0;
    while (pos <= ini.size()) {
        std::size_t end = ini.find('\n', pos);
        if (end == std::string_view::npos) end = ini.size();
        const std::string_view line = trimmed(ini.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            flush();
            // For "[Profile0]" the bracket is at 9, so eight characters from position 1 are taken.
            // Without a closing bracket the rest of the line is the name.
            section = std::string(line.substr(
                1, line.find(']') == std::string_view::npos ? line.size() - 1 : line.find(']') - 1));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view k = trimmed(line.substr(0, eq)), v = trimmed(line.substr(eq + 1));
        // "Default" holds a path in an Install section but a 0 or 1 flag in a Profile section, so
        // this case must be tested first.
        if (startsWith(section, "Install") && k == "Default" && !v.empty()) {
            std::string p = v.front() == '/' ? std::string() : root + "/";
            p += v;
            installs.push_back(std::move(p));
        } else if (k == "Path") {
            path = std::string(v);
        } else if (k == "IsRelative") {
            relative = v != "0";
        } else if (k == "Default") {
            isDefault = v == "1";
        }
    }
    // The last section has no header after it to trigger its flush.
    flush();
    return installs.empty() ? defaults : installs;
}

std::optional<std::string> sessionFile(const std::string& home) {
    std::optional<std::string> best;
    QDateTime newest;
    for (const std::string& root :
         {home + "/.mozilla/firefox", home + "/snap/firefox/common/.mozilla/firefox",
          home + "/.var/app/org.mozilla.firefox/.mozilla/firefox"}) {
        QFile ini(QString::fromStdString(root + "/profiles.ini"));
        // The size is checked before reading, so a profiles.ini above 1 MiB is skipped and not
        // loaded.
        if (ini.size() > 1 << 20 || !ini.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = ini.readAll();
        for (const std::string& profile :
             profiles(std::string_view(text.constData(), std::size_t(text.size())), root)) {
            const QFileInfo f(QString::fromStdString(profile + "/sessionstore-backups/recovery.jsonlz4"));
            if (!f.isFile()) continue;
            // Compares across all three homes and their profiles; on equal times the earlier one
            // found stays.
            if (!best || f.lastModified() > newest) {
                best = f.filePath().toStdString();
                newest = f.lastModified();
            }
        }
    }
    return best;
}

std::optional<Session> read(const std::string& path) {
    // Only a regular file, opened without blocking (a FIFO in its place must not hang the reader).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Tests the opened descriptor and not the path, so the file checked is the file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > maxFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        // Stops at an error or an early end, for instance when the file shrank after fstat. The
        // buffer is then cut to what arrived and decompress judges it.
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    const auto text = decompress(bytes);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::vector<TabRecord> tabs(const Session& session, const std::string& browser) {
    std::vector<TabRecord> out;
    for (const Window& w : session.windows)
        for (const Tab& t : w.tabs)
            if (usable(t.url)) out.push_back({browser, t.url, t.title});
    return out;
}

std::optional<TabRecord> frontTab(const Session& session, const std::vector<std::string>& windowTitles,
                                  const std::string& browser) {
    if (windowTitles.empty() || session.windows.empty()) return std::nullopt;
    const std::string& title = windowTitles.front();
    auto matches = [&](const Tab& t) {
        // A prefix test, since the window title can carry the browser's name after the page title:
        // "News — Mozilla Firefox" matches "News". An empty tab title would begin every window
        // title, so it is excluded.
        return usable(t.url) && !t.title.empty() && startsWith(title, t.title);
    };
    // The selected tab is tried first because several tabs may share a title. Both numbers come
    // from the file and are range-checked before 1 is subtracted.
    const int wi = session.selectedWindow;
    if (wi >= 1 && std::size_t(wi) <= session.windows.size()) {
        const Window& w = session.windows[std::size_t(wi - 1)];
        if (w.selected >= 1 && std::size_t(w.selected) <= w.tabs.size()) {
            const Tab& t = w.tabs[std::size_t(w.selected - 1)];
            if (matches(t)) return TabRecord{browser, t.url, t.title};
        }
    }
    for (const Window& w : session.windows)
        for (const Tab& t : w.tabs)
            if (matches(t)) return TabRecord{browser, t.url, t.title};
    return std::nullopt;
}

} // namespace FirefoxSession
