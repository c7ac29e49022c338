/*
 * Turns the stored items and desks into JSON text and back, with decode() expecting the three root
 * keys that encode() writes.
 */
#include "app/StoreFile.h"

using base::json::Json;

std::string StoreFile::encode() const {
    Json root = Json::object();
    root["schemaVersion"] = schemaVersion;
    Json list = Json::array();
    for (const auto& item : items)
        list.push_back(item.toJson());
    root["items"] = std::move(list);
    Json desks = Json::array();
    for (const auto& desk : workspaces)
        desks.push_back(desk.toJson());
    root["workspaces"] = std::move(desks);
    return base::json::dump(root, /*pretty=*/true);
}

std::optional<StoreFile> StoreFile::decode(std::string_view bytes) {
    const auto root = base::json::parse(bytes);
    if (!root || !root->is_object()) return std::nullopt;
    // The version only has to be an integer; it is kept in the result without being compared, so a
    // file read with version 3 is encoded as 3 again.
    const auto version = base::json::intAt(*root, "schemaVersion");
    const Json* items = base::json::member(*root, "items");
    const Json* desks = base::json::member(*root, "workspaces");
    // Empty arrays pass, but a missing key fails.
    if (!version || items == nullptr || !items->is_array() || desks == nullptr || !desks->is_array())
        return std::nullopt;
    StoreFile file;
    file.schemaVersion = *version;
    file.items.reserve(items->size());
    for (const Json& e : *items) {
        auto item = CaptureItem::fromJson(e);
        // One unreadable entry fails the whole file, so a caller never gets a shortened list that
        // would lose the rest when saved back.
        if (!item) return std::nullopt;
        file.items.push_back(std::move(*item));
    }
    file.workspaces.reserve(desks->size());
    for (const Json& e : *desks) {
        auto desk = Workspace::fromJson(e);
        if (!desk) return std::nullopt;
        file.workspaces.push_back(std::move(*desk));
    }
    return file;
}
