/*
 * Turns frozen desks into JSON and back, and hashes them. Writing and reading both recurse from
 * Workspace through its apps and tabs down to each window, with the list helpers calling the
 * record's own write or read. A reader collects members into optionals and builds the record only
 * once they are all filled, so a failure at any depth surfaces as nullopt for the whole desk
 * instead of a half-filled value. The hashes follow the same nesting and cover the fields that the
 * defaulted equality compares.
 */
#include "shell/Workspace.h"

#include "shell/IsoDate.h"

#include <cmath>
#include <functional>

namespace {

// Reads an array of records into a local list and hands it over only when the whole array
// succeeded. One bad element makes the callback return false, and out then stays as it was. The
// optional separates a missing member (no value) from an empty array (a value holding no records).
template <typename Record> bool readList(storejson::Reader& in, std::optional<std::vector<Record>>& out) {
    std::vector<Record> list;
    const bool ok = in.array([&] {
        auto r = Record::read(in);
        if (!r) return false;
        list.push_back(std::move(*r));
        return true;
    });
    if (!ok) return false;
    out = std::move(list);
    return true;
}

// An empty list still produces an array, which the readers need because they reject a record whose
// list member is absent.
template <typename Record> void writeList(storejson::Writer& out, const std::vector<Record>& list) {
    out.beginArray();
    for (const Record& r : list)
        r.write(out);
    out.endArray();
}

bool readDate(storejson::Reader& in, std::optional<isodate::Time>& out) {
    const auto text = in.text();
    // Missing text and text that does not parse both end as nullopt, so the caller's presence
    // check covers either case. Unlike readList, this overwrites out on failure too.
    out = text ? isodate::parse(*text) : std::nullopt;
    return out.has_value();
}

// Folds one more hash into seed. The shifted copies of the old seed make the result depend on
// order, so swapping width and height normally gives another hash. The added constant lets even a
// zero hash change a zero seed.
void hashIn(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

void WindowRecord::write(storejson::Writer& out) const {
    // A frame the desktop reported as non-finite is written as 0 (the writer's rule): JSON has
    // no NaN, and a null here would make the whole file unreadable.
    out.beginObject();
    out.key("x");
    out.value(x);
    out.key("y");
    out.value(y);
    out.key("w");
    out.value(w);
    out.key("h");
    out.value(h);
    out.key("title");
    out.value(title);
    out.endObject();
}

// Members may come in any order, since each is matched by its key. The callback's result says
// whether the value was read with the right type.
std::optional<WindowRecord> WindowRecord::read(storejson::Reader& in) {
    std::optional<double> x, y, w, h;
    std::optional<std::string> title;
    const bool ok = in.object([&](std::string_view key) {
        if (key == "x") return (x = in.number()).has_value();
        if (key == "y") return (y = in.number()).has_value();
        if (key == "w") return (w = in.number()).has_value();
        if (key == "h") return (h = in.number()).has_value();
        if (key == "title") return (title = in.text()).has_value();
        // Unknown members are skipped rather than refused, so a record carrying extra keys can
        // still be read.
        return in.skip();
    });
    // Success of the object alone is not enough: {"x": 1} holds a valid number but leaves the
    // other optionals empty, and is refused here.
    if (!ok || !x || !y || !w || !h || !title) return std::nullopt;
    // Filled by position. The four numbers share a type, so reordering the struct's members would
    // still compile but swap coordinates.
    return WindowRecord{*x, *y, *w, *h, std::move(*title)};
}

void AppRecord::write(storejson::Writer& out) const {
    out.beginObject();
    out.key("bundleID");
    out.value(bundleID);
    out.key("name");
    out.value(name);
    out.key("windows");
    writeList(out, windows);
    out.endObject();
}

std::optional<AppRecord> AppRecord::read(storejson::Reader& in) {
    std::optional<std::string> bundleID, name;
    std::optional<std::vector<WindowRecord>> windows;
    const bool ok = in.object([&](std::string_view key) {
        if (key == "bundleID") return (bundleID = in.text()).has_value();
        if (key == "name") return (name = in.text()).has_value();
        if (key == "windows") return readList(in, windows);
        return in.skip();
    });
    // An app without windows passes when its list is present but empty; a list with one unreadable
    // window fails the whole app.
    if (!ok || !bundleID || !name || !windows) return std::nullopt;
    return AppRecord{std::move(*bundleID), std::move(*name), std::move(*windows)};
}

void TabRecord::write(storejson::Writer& out) const {
    out.beginObject();
    out.key("browser");
    out.value(browser);
    out.key("url");
    out.value(url);
    out.key("title");
    out.value(title);
    out.endObject();
}

std::optional<TabRecord> TabRecord::read(storejson::Reader& in) {
    std::optional<std::string> browser, url, title;
    const bool ok = in.object([&](std::string_view key) {
        if (key == "browser") return (browser = in.text()).has_value();
        if (key == "url") return (url = in.text()).has_value();
        if (key == "title") return (title = in.text()).has_value();
        return in.skip();
    });
    if (!ok || !browser || !url || !title) return std::nullopt;
    // All three are strings, so this order must match the declaration; the compiler would not
    // notice a swap.
    return TabRecord{std::move(*browser), std::move(*url), std::move(*title)};
}

// Keys written here must match those compared in read(), which requires each of them; a key
// renamed on one side only makes written desks unreadable.
void Workspace::write(storejson::Writer& out) const {
    out.beginObject();
    out.key("id");
    out.value(id);
    out.key("name");
    out.value(name);
    out.key("createdAt");
    out.value(isodate::format(createdAt));
    out.key("updatedAt");
    out.value(isodate::format(updatedAt));
    out.key("apps");
    writeList(out, apps);
    out.key("tabs");
    writeList(out, tabs);
    out.key("schemaVersion");
    out.value(schemaVersion);
    out.endObject();
}

std::optional<Workspace> Workspace::read(storejson::Reader& in) {
    std::optional<std::string> id, name;
    std::optional<isodate::Time> created, updated;
    std::optional<std::vector<AppRecord>> apps;
    std::optional<std::vector<TabRecord>> tabs;
    std::optional<std::int64_t> version;
    const bool ok = in.object([&](std::string_view key) {
        if (key == "id") return (id = in.text()).has_value();
        if (key == "name") return (name = in.text()).has_value();
        if (key == "createdAt") return readDate(in, created);
        if (key == "updatedAt") return readDate(in, updated);
        if (key == "apps") return readList(in, apps);
        if (key == "tabs") return readList(in, tabs);
        // Any integer is accepted and kept as it is; no comparison with a supported version
        // happens here.
        if (key == "schemaVersion") return (version = in.integer()).has_value();
        return in.skip();
    });
    if (!ok || !id || !name || !created || !updated || !apps || !tabs || !version) return std::nullopt;
    // The two times sit side by side with the same type, as do id and name, so this list depends
    // on the member order in the header.
    return Workspace{std::move(*id),   std::move(*name), *created, *updated,
                     std::move(*apps), std::move(*tabs), *version};
}

std::string Workspace::toJson() const {
    storejson::Writer out(false);
    write(out);
    return out.take();
}

std::optional<Workspace> Workspace::fromJson(std::string_view text) {
    storejson::Reader in(text);
    auto desk = read(in);
    // A valid desk followed by further text is refused, so the input must hold exactly one object.
    if (!desk || !in.atEnd()) return std::nullopt;
    return desk;
}

// Equal records must hash equally. That holds for 0.0 and -0.0 too, which compare equal and which
// std::hash<double> maps to the same value.
std::size_t std::hash<WindowRecord>::operator()(const WindowRecord& r) const noexcept {
    const std::hash<double> d;
    std::size_t seed = d(r.x);
    hashIn(seed, d(r.y));
    hashIn(seed, d(r.w));
    hashIn(seed, d(r.h));
    hashIn(seed, std::hash<std::string>()(r.title));
    return seed;
}

std::size_t std::hash<AppRecord>::operator()(const AppRecord& r) const noexcept {
    std::size_t seed = std::hash<std::string>()(r.bundleID);
    hashIn(seed, std::hash<std::string>()(r.name));
    // Windows are mixed in list order, matching vector equality, where the same windows in another
    // order make a different app.
    for (const auto& w : r.windows)
        hashIn(seed, std::hash<WindowRecord>()(w));
    return seed;
}

std::size_t std::hash<TabRecord>::operator()(const TabRecord& r) const noexcept {
    const std::hash<std::string> t;
    std::size_t seed = t(r.browser);
    hashIn(seed, t(r.url));
    hashIn(seed, t(r.title));
    return seed;
}

std::size_t std::hash<Workspace>::operator()(const Workspace& r) const noexcept {
    const std::hash<std::string> t;
    std::size_t seed = t(r.id);
    hashIn(seed, t(r.name));
    // The raw tick count stands in for the time point.
    hashIn(seed, std::hash<long long>()(r.createdAt.time_since_epoch().count()));
    hashIn(seed, std::hash<long long>()(r.updatedAt.time_since_epoch().count()));
    for (const auto& a : r.apps)
        hashIn(seed, std::hash<AppRecord>()(a));
    for (const auto& tab : r.tabs)
        hashIn(seed, std::hash<TabRecord>()(tab));
    hashIn(seed, std::hash<std::int64_t>()(r.schemaVersion));
    return seed;
}
