#pragma once
// Firefox session files as the browser writes them, for tests: mozLz4 framing around one LZ4
// block, and a profile folder with profiles.ini.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <lz4.h>
#include <string>

namespace firefox_files {

inline std::string mozLz4(const std::string& json) {
    std::string out("mozLz40\0", 8);
    const auto n = std::uint32_t(json.size());
    for (int i = 0; i < 4; ++i)
        out += char((n >> (8 * i)) & 0xff);
    std::string block(std::size_t(LZ4_compressBound(int(json.size()))), '\0');
    const int len = LZ4_compress_default(json.data(), block.data(), int(json.size()), int(block.size()));
    out.append(block.data(), std::size_t(len));
    return out;
}

inline void write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A profile "abcd.default-esr" under home/.mozilla/firefox named by an [Install…] section.
inline std::string profile(const std::string& home) {
    const std::string root = home + "/.mozilla/firefox";
    write(root + "/profiles.ini", "[Profile1]\nName=old\nIsRelative=1\nPath=old.default\nDefault=1\n\n"
                                  "[Install4F96D1932A9F858E]\nDefault=abcd.default-esr\nLocked=1\n");
    return root + "/abcd.default-esr";
}

// Two windows: the first with two tabs (the second selected, at its second history entry),
// the second with one; a closed window that must never show.
inline std::string twoWindows() {
    return R"({"version":["sessionrestore",1],"windows":[
      {"tabs":[
        {"entries":[{"url":"https://one.example/","title":"One","children":[{"url":"https://frame.example/","title":"Frame"}]}],"index":1},
        {"entries":[{"url":"https://old.example/","title":"Old"},{"url":"https://two.example/page","title":"Two Page"}],"index":2}
      ],"selected":2,"_closedTabs":[{"state":{"entries":[{"url":"https://closedtab.example/","title":"Closed tab"}]}}]},
      {"tabs":[{"entries":[{"url":"about:newtab","title":"New Tab"}],"index":1},
               {"entries":[{"url":"file:///home/u/notes.html","title":"Notes"}],"index":1}],"selected":1}
    ],"selectedWindow":1,"_closedWindows":[{"tabs":[{"entries":[{"url":"https://closed.example/","title":"Closed"}],"index":1}]}]})";
}

} // namespace firefox_files
