#pragma once
// A frozen desk: the apps with their window frames and the browser tabs to bring back.
// Plain values; their JSON forms are members of the store file and are read strictly.
#include "shell/IsoDate.h"
#include "shell/StoreJson.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Position and size in screen points, origin at the top left of the primary screen.
struct WindowRecord {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::string title;

    bool operator==(const WindowRecord&) const = default;
    void write(storejson::Writer& out) const;
    static std::optional<WindowRecord> read(storejson::Reader& in);
};

struct AppRecord {
    std::string bundleID;
    std::string name;
    std::vector<WindowRecord> windows;

    bool operator==(const AppRecord&) const = default;
    void write(storejson::Writer& out) const;
    static std::optional<AppRecord> read(storejson::Reader& in);
};

// Also the record of the front browser tab that browser access hands to capture.
struct TabRecord {
    std::string browser; // the browser's bundle identifier
    std::string url;
    std::string title;

    bool operator==(const TabRecord&) const = default;
    void write(storejson::Writer& out) const;
    static std::optional<TabRecord> read(storejson::Reader& in);
};

struct Workspace {
    std::string id;
    std::string name;
    isodate::Time createdAt;
    isodate::Time updatedAt;
    std::vector<AppRecord> apps;
    std::vector<TabRecord> tabs;
    std::int64_t schemaVersion = 1;

    bool operator==(const Workspace&) const = default;
    // JSON in member order; reading is strict (every member required, of its type).
    void write(storejson::Writer& out) const;
    static std::optional<Workspace> read(storejson::Reader& in);
    std::string toJson() const; // compact
    static std::optional<Workspace> fromJson(std::string_view text);
};

template <> struct std::hash<WindowRecord> { std::size_t operator()(const WindowRecord& r) const noexcept; };
template <> struct std::hash<AppRecord> { std::size_t operator()(const AppRecord& r) const noexcept; };
template <> struct std::hash<TabRecord> { std::size_t operator()(const TabRecord& r) const noexcept; };
template <> struct std::hash<Workspace> { std::size_t operator()(const Workspace& r) const noexcept; };
