#pragma once
// One kept thing of the tray: a file, a link, a piece of text or an image. A plain value; its
// JSON form is a member of the store file and is read strictly.
#include "shell/IsoDate.h"
#include "shell/StoreJson.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct CaptureItem {
    enum class Kind { file, link, text, image };

    std::string id;
    Kind kind = Kind::file;
    std::string title;
    std::optional<std::string> path;
    std::optional<std::string> link;
    std::optional<std::string> text;
    isodate::Time createdAt; // isodate::from(clock.now()) when kept
    std::optional<std::string> workspaceID;
    std::optional<std::string> source;

    bool operator==(const CaptureItem&) const = default;

    // Derived values, computed on every read.
    std::optional<std::string> fileURL() const; // "file://" and the percent-encoded path
    bool exists() const;                        // asks the file system each time
    bool isImage() const;
    bool isPDF() const;
    std::string subtitle() const;
    std::string symbol() const;

    // JSON in member order, optional members left out when absent; reading is strict.
    void write(storejson::Writer& out) const;
    static std::optional<CaptureItem> read(storejson::Reader& in);
    std::string toJson() const; // compact
    static std::optional<CaptureItem> fromJson(std::string_view text);
};

std::string_view kindText(CaptureItem::Kind kind);
std::optional<CaptureItem::Kind> kindFromText(std::string_view text);

// The host of an address read as a URL ("https://user@Example.com:8080/x" gives "Example.com"),
// or nullopt when it has no scheme, no authority or no host.
std::optional<std::string> urlHost(std::string_view address);

template <> struct std::hash<CaptureItem> { std::size_t operator()(const CaptureItem& item) const noexcept; };
