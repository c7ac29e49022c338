#include "base/Defaults.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Paths.h"
#include "base/RegularFile.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

namespace base {

namespace {
template <typename T> std::optional<T> get(const Defaults& d, std::string_view key) {
    auto v = d.value(key);
    if (!v) return std::nullopt;
    if (const T* p = std::get_if<T>(&*v)) return *p;
    return std::nullopt;
}
} // namespace

std::optional<std::string> Defaults::data(std::string_view key) const {
    auto v = get<Bytes>(*this, key);
    return v ? std::optional<std::string>(v->bytes) : std::nullopt;
}
std::optional<std::string> Defaults::text(std::string_view key) const {
    return get<std::string>(*this, key);
}
std::optional<std::int64_t> Defaults::integer(std::string_view key) const {
    return get<std::int64_t>(*this, key);
}
std::optional<double> Defaults::real(std::string_view key) const {
    return get<double>(*this, key);
}
std::optional<bool> Defaults::boolean(std::string_view key) const {
    return get<bool>(*this, key);
}
std::optional<WallTime> Defaults::date(std::string_view key) const {
    return get<WallTime>(*this, key);
}
std::optional<std::vector<std::string>> Defaults::texts(std::string_view key) const {
    return get<std::vector<std::string>>(*this, key);
}

std::optional<DefaultsValue> MemoryDefaults::value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryDefaults::set(std::string_view key, DefaultsValue value) {
    values_.insert_or_assign(std::string(key), std::move(value));
}

void MemoryDefaults::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

// File form: {"key": {"type": "...", "value": ...}, ...}; data is Base64, dates are seconds
// since 1970 as a number.
namespace {
using json::Json;

Json encode(const DefaultsValue& v) {
    Json out = Json::object();
    std::visit(
        [&out](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, Bytes>) {
                out["type"] = "data";
                const QByteArray raw(x.bytes.data(), static_cast<qsizetype>(x.bytes.size()));
                out["value"] = raw.toBase64().toStdString();
            } else if constexpr (std::is_same_v<T, std::string>) {
                out["type"] = "text";
                out["value"] = x;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out["type"] = "integer";
                out["value"] = x;
            } else if constexpr (std::is_same_v<T, double>) {
                out["type"] = "double";
                out["value"] = std::isfinite(x) ? x : 0.0;
            } else if constexpr (std::is_same_v<T, bool>) {
                out["type"] = "boolean";
                out["value"] = x;
            } else if constexpr (std::is_same_v<T, WallTime>) {
                out["type"] = "date";
                out["value"] = std::chrono::duration<double>(x.time_since_epoch()).count();
            } else {
                out["type"] = "texts";
                out["value"] = x;
            }
        },
        v);
    return out;
}

std::optional<DefaultsValue> decode(const Json& e) {
    const auto type = json::textAt(e, "type");
    const Json* v = json::member(e, "value");
    if (!type || v == nullptr) return std::nullopt;
    if (*type == "data") {
        auto s = json::asText(*v);
        if (!s) return std::nullopt;
        auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*s),
                                                     QByteArray::AbortOnBase64DecodingErrors);
        if (!result) return std::nullopt;
        return Bytes{result.decoded.toStdString()};
    }
    if (*type == "text") {
        if (auto s = json::asText(*v)) return *s;
    } else if (*type == "integer") {
        if (auto i = json::asInt(*v)) return *i;
    } else if (*type == "double") {
        if (auto d = json::asDouble(*v)) return *d;
    } else if (*type == "boolean") {
        if (auto b = json::asBool(*v)) return *b;
    } else if (*type == "date") {
        if (auto d = json::asDouble(*v); d && std::isfinite(*d) && std::fabs(*d) < 1e12)
            return WallTime(
                std::chrono::duration_cast<WallClock::duration>(std::chrono::duration<double>(*d)));
    } else if (*type == "texts") {
        if (auto t = json::asTexts(*v)) return *t;
    }
    return std::nullopt;
}
} // namespace

std::string JsonFileDefaults::defaultPath() {
    return paths::configDir() + "/defaults.json";
}

JsonFileDefaults::JsonFileDefaults(Scheduler& scheduler, std::string path, double debounceSeconds)
    : scheduler_(scheduler), path_(path.empty() ? defaultPath() : std::move(path)),
      debounce_(debounceSeconds), saveTimer_(scheduler) {
    load();
}

JsonFileDefaults::~JsonFileDefaults() {
    try {
        flush();
    } catch (...) {
        // Only running out of memory gets here; a destructor must not throw.
    }
}

void JsonFileDefaults::load() {
    const RegularFile file = RegularFile::read(path_, maxFileBytes);
    std::optional<Json> root;
    switch (file.status) {
    case RegularFile::Status::missing:
        return;
    case RegularFile::Status::notRegular:
        // Opening it for writing could block as reading would; renaming over it would destroy
        // what someone put there.
        writable_ = false;
        log("the defaults file is not a regular file and is left alone; changes stay in memory");
        return;
    case RegularFile::Status::ok:
        root = json::parse(file.bytes);
        break;
    case RegularFile::Status::tooLarge:
    case RegularFile::Status::failed:
        break;
    }
    if (!root || !root->is_object()) {
        const std::string aside = setAside(path_, "defaults-unreadable-");
        if (aside.empty()) {
            writable_ = false;
            log("the defaults file cannot be read or moved aside; changes stay in memory");
        } else {
            log("the defaults file could not be read and was moved to " + aside);
        }
        return;
    }
    for (auto it = root->begin(); it != root->end(); ++it) {
        // The file is written in key order: the end is the place to insert, in constant time.
        if (auto v = decode(it.value())) {
            values_.insert_or_assign(values_.end(), it.key(), std::move(*v));
        } else {
            unknown_.insert_or_assign(unknown_.end(), it.key(), json::dump(it.value()));
        }
    }
}

// A timer already running keeps its time: a change made often never holds back an earlier one.
void JsonFileDefaults::changed(double debounce) {
    dirty_ = true;
    if (!saveTimer_.active()) saveTimer_.start(debounce, [this] { flush(); });
}

void JsonFileDefaults::set(std::string_view key, DefaultsValue value) {
    MemoryDefaults::set(key, std::move(value));
    if (auto it = unknown_.find(key); it != unknown_.end()) unknown_.erase(it);
    changed(debounce_);
}

void JsonFileDefaults::setOften(std::string_view key, DefaultsValue value) {
    MemoryDefaults::set(key, std::move(value));
    if (auto it = unknown_.find(key); it != unknown_.end()) unknown_.erase(it);
    changed(std::max(debounce_, oftenSeconds));
}

void JsonFileDefaults::remove(std::string_view key) {
    MemoryDefaults::remove(key);
    if (auto it = unknown_.find(key); it != unknown_.end()) unknown_.erase(it);
    changed(debounce_);
}

// Both maps in key order, merged (a key is in one of them only); members go straight into the
// object, since ordered_json would look every key up from the start.
std::string JsonFileDefaults::render() const {
    Json root = Json::object();
    auto& members = root.get_ref<Json::object_t&>();
    members.reserve(values_.size() + unknown_.size());
    auto known = values_.begin();
    auto other = unknown_.begin();
    while (known != values_.end() || other != unknown_.end()) {
        if (other == unknown_.end() || (known != values_.end() && known->first < other->first)) {
            members.emplace_back(known->first, encode(known->second));
            ++known;
        } else {
            members.emplace_back(other->first, json::parse(other->second).value_or(Json()));
            ++other;
        }
    }
    return json::dump(root, true) + "\n";
}

bool JsonFileDefaults::flush() {
    saveTimer_.cancel();
    if (!dirty_) return true;
    if (!writable_) return false;
    std::string text;
    try {
        text = render();
    } catch (...) {
        log("could not write the defaults file");
        return false;
    }
    if (!writeAtomically(path_, text)) {
        log("could not write the defaults file");
        return false;
    }
    dirty_ = false;
    return true;
}

} // namespace base
