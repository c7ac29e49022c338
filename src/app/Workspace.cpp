/*
 * Converts a workspace and its nested records to JSON and back, and hashes them by value. Writing
 * and reading both walk down the same tree: a workspace holds apps and tabs, an app holds windows,
 * and the list helpers call each element's own conversion. Reading is all or nothing, so a missing
 * or unusable field at any depth makes the whole workspace come back as nullopt. Each key is
 * spelled once in the writer and once in the reader, and the two must stay the same or saved data
 * no longer loads.
 */
#include "app/Workspace.h"

#include "app/IsoDate.h"

#include <cmath>
#include <functional>

using base::json::Json;

namespace {

// JSON has no NaN or infinity (they would come out as null and make the whole file unreadable),
// so a frame the desktop reported as non-finite is kept as 0.
double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// An empty array gives an empty vector, which is a valid result; nullopt is kept for a missing
// key, a value that is not an array, or an element that does not parse.
template <typename Record> std::optional<std::vector<Record>> listAt(const Json& obj, std::string_view key) {
    const Json* m = base::json::member(obj, key);
    if (m == nullptr || !m->is_array()) return std::nullopt;
    std::vector<Record> out;
    out.reserve(m->size());
    for (const Json& e : *m) {
        auto r = Record::fromJson(e);
        // One bad element drops the records already read too. With three windows whose second
        // lacks a title, the app gets no window list, so the app fails, then the app list, then
        // the workspace.
        if (!r) return std::nullopt;
        out.push_back(std::move(*r));
    }
    return out;
}

template <typename Record> Json listJson(const std::vector<Record>& list) {
    Json a = Json::array();
    for (const Record& r : list)
        a.push_back(r.toJson());
    return a;
}

// An absent text and a text that does not parse both come back as nullopt, so callers need one
// check for either.
std::optional<base::WallTime> dateAt(const Json& obj, std::string_view key) {
    const auto text = base::json::textAt(obj, key);
    return text ? isodate::parse(*text) : std::nullopt;
}

// Folds one more hash into the seed. The old seed is shifted into the mix, so the result depends
// on the order of the calls; unsigned arithmetic simply wraps.
void hashIn(std::size_t& seed, std::size_t h) {
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

Json WindowRecord::toJson() const {
    Json j = Json::object();
    j["x"] = finiteOrZero(x);
    j["y"] = finiteOrZero(y);
    j["w"] = finiteOrZero(w);
    j["h"] = finiteOrZero(h);
    j["title"] = title;
    return j;
}

std::optional<WindowRecord> WindowRecord::fromJson(const Json& v) {
    using namespace base::json;
    const auto x = doubleAt(v, "x"), y = doubleAt(v, "y"), w = doubleAt(v, "w"), h = doubleAt(v, "h");
    auto title = textAt(v, "title");
    if (!x || !y || !w || !h || !title) return std::nullopt;
    // Filled by position, so this order must follow the member declarations; swapping two of the
    // doubles would still compile.
    return WindowRecord{*x, *y, *w, *h, std::move(*title)};
}

Json AppRecord::toJson() const {
    Json j = Json::object();
    j["bundleID"] = bundleID;
    j["name"] = name;
    j["windows"] = listJson(windows);
    return j;
}

std::optional<AppRecord> AppRecord::fromJson(const Json& v) {
    auto bundleID = base::json::textAt(v, "bundleID");
    auto name = base::json::textAt(v, "name");
    auto windows = listAt<WindowRecord>(v, "windows");
    if (!bundleID || !name || !windows) return std::nullopt;
    return AppRecord{std::move(*bundleID), std::move(*name), std::move(*windows)};
}

Json TabRecord::toJson() const {
    Json j = Json::object();
    j["browser"] = browser;
    j["url"] = url;
    j["title"] = title;
    return j;
}

std::optional<TabRecord> TabRecord::fromJson(const Json& v) {
    auto browser = base::json::textAt(v, "browser");
    auto url = base::json::textAt(v, "url");
    auto title = base::json::textAt(v, "title");
    if (!browser || !url || !title) return std::nullopt;
    // All three members are given as strings by position, so the compiler would not notice a
    // changed order.
    return TabRecord{std::move(*browser), std::move(*url), std::move(*title)};
}

Json Workspace::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["createdAt"] = isodate::format(createdAt);
    j["updatedAt"] = isodate::format(updatedAt);
    j["apps"] = listJson(apps);
    j["tabs"] = listJson(tabs);
    j["schemaVersion"] = schemaVersion;
    return j;
}

std::optional<Workspace> Workspace::fromJson(const Json& v) {
    using namespace base::json;
    auto id = textAt(v, "id");
    auto name = textAt(v, "name");
    const auto created = dateAt(v, "createdAt");
    const auto updated = dateAt(v, "updatedAt");
    auto apps = listAt<AppRecord>(v, "apps");
    auto tabs = listAt<TabRecord>(v, "tabs");
    const auto version = intAt(v, "schemaVersion");
    // Checked before anything is dereferenced or moved from below.
    if (!id || !name || !created || !updated || !apps || !tabs || !version) return std::nullopt;
    return Workspace{std::move(*id),   std::move(*name), *created, *updated,
                     std::move(*apps), std::move(*tabs), *version};
}

// Any field hashed here must also count in equality, or equal records could land in different
// buckets.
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
    // Windows are folded in sequence, so the same windows in another order generally hash
    // differently; an empty list leaves the seed as it is.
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
    // Time points are hashed through their raw tick count, at the clock's full resolution.
    hashIn(seed, std::hash<long long>()(r.createdAt.time_since_epoch().count()));
    hashIn(seed, std::hash<long long>()(r.updatedAt.time_since_epoch().count()));
    for (const auto& a : r.apps)
        hashIn(seed, std::hash<AppRecord>()(a));
    for (const auto& tab : r.tabs)
        hashIn(seed, std::hash<TabRecord>()(tab));
    hashIn(seed, std::hash<std::int64_t>()(r.schemaVersion));
    return seed;
}
