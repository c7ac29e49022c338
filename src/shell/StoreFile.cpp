/*
 * Carries the version and the two lists to JSON text and back, with each record writing itself to
 * the one writer or reading itself from the one reader. Decoding is driven by the reader, which
 * hands over a member's name; the callback must then consume exactly that member's value. Members
 * may come in any order and unknown ones are skipped, but the version and both lists have to be
 * present.
 */
#include "shell/StoreFile.h"

std::string StoreFile::encode(std::int64_t schemaVersion, const std::vector<CaptureItem>& items,
                              const std::vector<Workspace>& workspaces) {
    storejson::Writer out(/*pretty=*/true);
    out.beginObject();
    out.key("schemaVersion");
    out.value(schemaVersion);
    out.key("items");
    out.beginArray();
    for (const auto& item : items)
        item.write(out);
    out.endArray();
    out.key("workspaces");
    out.beginArray();
    for (const auto& desk : workspaces)
        desk.write(out);
    out.endArray();
    out.endObject();
    return out.take();
}

std::optional<StoreFile> StoreFile::decode(std::string_view bytes) {
    storejson::Reader in(bytes);
    StoreFile file;
    // Held apart from file.schemaVersion, whose default of 1 would hide a missing member.
    std::optional<std::int64_t> version;
    bool haveItems = false, haveDesks = false;
    const bool ok = in.object([&](std::string_view key) {
        if (key == "schemaVersion") return (version = in.integer()).has_value();
        if (key == "items") {
            // A repeated member counts as written last, as JSON readers commonly take it.
            file.items.clear();
            haveItems = in.array([&] {
                auto item = CaptureItem::read(in);
                if (!item) return false;
                file.items.push_back(std::move(*item));
                return true;
            });
            return haveItems;
        }
        if (key == "workspaces") {
            file.workspaces.clear();
            haveDesks = in.array([&] {
                auto desk = Workspace::read(in);
                if (!desk) return false;
                file.workspaces.push_back(std::move(*desk));
                return true;
            });
            return haveDesks;
        }
        return in.skip();
    });
    // The flags tell an empty list, which is fine, from an absent one, which is not. Anything but
    // white space after the closing brace fails too.
    if (!ok || !in.atEnd() || !version || !haveItems || !haveDesks) return std::nullopt;
    file.schemaVersion = *version;
    return file;
}
