#pragma once
// The text of "store.json": a schema version, the tray's items and the desks, pretty-printed
// with ISO 8601 dates. Reading is strict: one record that does not read fails the whole file.
#include "shell/CaptureItem.h"
#include "shell/Workspace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StoreFile {
    std::int64_t schemaVersion = 1;
    std::vector<CaptureItem> items;
    std::vector<Workspace> workspaces;

    bool operator==(const StoreFile&) const = default;

    std::string encode() const { return encode(schemaVersion, items, workspaces); }
    // The same text straight from the lists, without copying them into a StoreFile.
    static std::string encode(std::int64_t schemaVersion, const std::vector<CaptureItem>& items,
                              const std::vector<Workspace>& workspaces);
    static std::optional<StoreFile> decode(std::string_view bytes);
};
