/*
 * Keeps a folder tree as a map from folder path to its entries and their sizes. Queries by full
 * path are split into folder and name, then looked up without creating anything. The test's file
 * operations edit the map first and notify afterwards, so a watcher that lists the folder from its
 * callback sees the new state.
 */
#pragma once
#include "platform/Folders.h"

#include <map>
#include <set>

namespace platform {

// Folders held in memory: entries with their sizes; a folder in `unlistable` fails to list.
class FakeFolders final : public Folders {
public:
    std::map<std::string, std::map<std::string, std::int64_t>> dirs;
    std::set<std::string> unlistable;
    std::vector<std::string> watched;
    std::function<void(const std::string&)> changed;
    int listings = 0;

    // Counts the attempt before any failure check. An unknown folder gives nullopt, while a known
    // empty one gives an empty list; names come out in map order, sorted.
    std::optional<std::vector<std::string>> names(const std::string& dir) override {
        ++listings;
        if (unlistable.count(dir) > 0) return std::nullopt;
        const auto it = dirs.find(dir);
        if (it == dirs.end()) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& [name, size] : it->second)
            out.push_back(name);
        return out;
    }
    // A missing folder or entry gives 0, the same as an empty file; exists() tells them apart.
    std::int64_t size(const std::string& path) override {
        const auto [dir, name] = split(path);
        const auto it = dirs.find(dir);
        if (it == dirs.end()) return 0;
        const auto entry = it->second.find(name);
        return entry == it->second.end() ? 0 : entry->second;
    }
    bool exists(const std::string& path) override {
        const auto [dir, name] = split(path);
        const auto it = dirs.find(dir);
        return it != dirs.end() && it->second.count(name) > 0;
    }
    void watch(const std::vector<std::string>& d, std::function<void(const std::string&)> c) override {
        watched = d;
        changed = std::move(c);
    }

    // The test's file operations; each tells the watcher, as the desktop would.
    void put(const std::string& dir, const std::string& name, std::int64_t size = 1) {
        dirs[dir][name] = size;
        notify(dir);
    }
    void remove(const std::string& dir, const std::string& name) {
        dirs[dir].erase(name);
        notify(dir);
    }
    void rename(const std::string& dir, const std::string& from, const std::string& to) {
        // The size has to be read before the erase, which drops it.
        const std::int64_t size = dirs[dir][from];
        dirs[dir].erase(from);
        dirs[dir][to] = size;
        notify(dir);
    }
    void notify(const std::string& dir) {
        // Paths are compared as exact strings: a change in a subfolder, or a path spelled with a
        // trailing slash, does not match.
        for (const auto& w : watched)
            if (w == dir && changed) changed(dir);
    }

private:
    // "/a/b.txt" becomes "/a" and "b.txt". The root's own slash is dropped too, so "/b" has the
    // folder "".
    static std::pair<std::string, std::string> split(const std::string& path) {
        const auto slash = path.find_last_of('/');
        return {path.substr(0, slash), path.substr(slash + 1)};
    }
};

} // namespace platform
