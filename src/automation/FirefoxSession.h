#pragma once
// Firefox's open tabs, read from its session file: the profile from profiles.ini, the newest
// sessionstore-backups/recovery.jsonlz4 ("mozLz40\0", little-endian size, one LZ4 block), and of
// its JSON only each open window's tabs (the entry at each tab's 1-based index) and which window
// and tab are selected; closed windows and tabs are skipped. The file is outside input: it is
// bounded in size and nesting, and anything broken gives nothing. Any thread; the readers block.
#include "shell/Workspace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace FirefoxSession {

inline constexpr std::uint64_t maxFileBytes = 64ull << 20;
inline constexpr std::uint64_t maxTextBytes = 256ull << 20;
inline constexpr int maxDepth = 256;
inline constexpr std::size_t maxTitleBytes = 512;

struct Tab {
    std::string url;
    std::string title;
    friend bool operator==(const Tab&, const Tab&) = default;
};

struct Window {
    std::vector<Tab> tabs;
    int selected = 1; // 1-based
};

struct Session {
    std::vector<Window> windows;
    int selectedWindow = 1; // 1-based
};

// The JSON text of a mozLz4 file; nothing on a bad magic, a stated size over the cap, or a block
// that does not decompress to exactly the stated size.
std::optional<std::string> decompress(std::string_view file);
// The windows of the session JSON; nothing when it does not parse or nests too deep.
std::optional<Session> parse(std::string_view json);

// Profile folders named by a profiles.ini text: the [Install…] defaults, else the profile marked
// Default=1; relative paths are joined to `root`.
std::vector<std::string> profiles(std::string_view ini, const std::string& root);
// The newest recovery file of the profiles under the user's Firefox homes (plain, snap, flatpak).
std::optional<std::string> sessionFile(const std::string& home);
// Reads and parses one session file within the caps.
std::optional<Session> read(const std::string& path);

// Every tab with an address, by window, in order.
std::vector<TabRecord> tabs(const Session& session, const std::string& browser);
// The front tab: the selected tab when its title begins the window title, else the first tab
// whose title does, else nothing (the file lags the browser by up to 15 s).
std::optional<TabRecord> frontTab(const Session& session, const std::vector<std::string>& windowTitles,
                                  const std::string& browser);

} // namespace FirefoxSession
