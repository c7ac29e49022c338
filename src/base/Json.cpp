#include "base/Json.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>

namespace base::json {

namespace {

// Builds the tree from the parser's events. Two things the library's own builder does not do:
// it refuses nesting deeper than maxDepth (copying a deep value recurses, so a deep file would
// overflow the stack), and it finds a repeated member name through a hash once an object grows,
// where ordered_json looks every name up from the start (N members would cost N²).
class Builder {
public:
    explicit Builder(Json& root) : root_(root) {}

    bool null() { return value(Json(nullptr)); }
    bool boolean(bool v) { return value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return value(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& /*token*/) { return value(Json(v)); }
    bool string(Json::string_t& v) { return value(Json(std::move(v))); }
    bool binary(Json::binary_t& /*v*/) { return false; } // never in JSON text

    bool start_object(std::size_t /*size*/) { return open(true); }
    bool start_array(std::size_t /*size*/) { return open(false); }

    bool key(Json::string_t& name) {
        Frame& f = frames_[depth_ - 1];
        // The first position and the last value, as ordered_json keeps a repeated name.
        const std::size_t found = f.find(name);
        if (found != npos) {
            f.slot = found;
        } else {
            f.slot = f.members.size();
            f.members.emplace_back(std::move(name), Json());
        }
        return true;
    }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

    template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // One open container. Frames are kept for reuse, so their buffers are allocated once per
    // level rather than once per container.
    struct Frame {
        bool object = false;
        std::vector<std::pair<std::string, Json>> members;
        std::size_t slot = 0; // the member the next value goes to
        Json::array_t elements;
        // Open addressing over `members` once there are many: a slot holds the name's hash in
        // its upper half and the member's index + 1 in its lower half; 0 is empty.
        std::vector<std::uint64_t> table;

        void reset(bool isObject) {
            object = isObject;
            members.clear();
            elements.clear();
            table.clear();
        }

        // The index of the member called `name`, or npos after noting that it will be added at
        // the end.
        std::size_t find(const std::string& name) {
            constexpr std::size_t hashFrom = 16;
            if (members.size() < hashFrom) {
                for (std::size_t i = 0; i < members.size(); ++i) {
                    if (members[i].first == name) return i;
                }
                return npos;
            }
            if (table.size() < (members.size() + 1) * 2) rehash(table.empty() ? 64 : table.size() * 2);
            const std::uint64_t h = std::hash<std::string>{}(name);
            const std::size_t mask = table.size() - 1;
            for (std::size_t i = h & mask;; i = (i + 1) & mask) {
                const std::uint64_t s = table[i];
                if (s == 0) {
                    table[i] = (h & ~0xFFFFFFFFULL) | (members.size() + 1);
                    return npos;
                }
                const std::size_t index = (s & 0xFFFFFFFFULL) - 1;
                if ((s >> 32) == (h >> 32) && members[index].first == name) return index;
            }
        }

        void rehash(std::size_t size) {
            table.assign(size, 0);
            const std::size_t mask = size - 1;
            for (std::size_t index = 0; index < members.size(); ++index) {
                const std::uint64_t h = std::hash<std::string>{}(members[index].first);
                std::size_t i = h & mask;
                while (table[i] != 0)
                    i = (i + 1) & mask;
                table[i] = (h & ~0xFFFFFFFFULL) | (index + 1);
            }
        }
    };
    Json& root_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;

    bool open(bool object) {
        if (depth_ >= maxDepth) return false;
        if (depth_ == frames_.size()) frames_.emplace_back();
        frames_[depth_++].reset(object);
        return true;
    }

    bool close() {
        Frame& f = frames_[--depth_];
        if (!f.object) {
            Json array(Json::value_t::array);
            auto& elements = array.get_ref<Json::array_t&>();
            elements.reserve(f.elements.size());
            for (auto& e : f.elements)
                elements.push_back(std::move(e));
            return value(std::move(array));
        }
        Json obj(Json::value_t::object);
        auto& members = obj.get_ref<Json::object_t&>();
        members.reserve(f.members.size());
        // Straight into the underlying vector: the names are already unique.
        for (auto& [name, v] : f.members)
            members.emplace_back(std::move(name), std::move(v));
        return value(std::move(obj));
    }

    bool value(Json&& v) {
        if (depth_ == 0) {
            root_ = std::move(v);
        } else if (Frame& f = frames_[depth_ - 1]; f.object) {
            f.members[f.slot].second = std::move(v);
        } else {
            f.elements.push_back(std::move(v));
        }
        return true;
    }
};

} // namespace

std::optional<Json> parse(std::string_view text) noexcept {
    // nlohmann's reader takes a NUL byte for the end of the input and would accept "{}\0junk";
    // a raw NUL is never valid JSON, inside strings or out.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    try {
        Json v;
        Builder builder(v);
        if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                             /*strict=*/true, /*ignore_comments=*/false))
            return std::nullopt;
        return v;
    } catch (...) {
        // The parser reports errors through the builder; only allocation throws.
        return std::nullopt;
    }
}

std::string dump(const Json& value, bool pretty) {
    try {
        return value.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

void appendQuoted(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.append(s.substr(plain));
    out.push_back('"');
}

std::optional<bool> asBool(const Json& v) {
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

std::optional<std::int64_t> asInt(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A whole number written with a fraction or exponent (25.0, 1e2) is still a whole number.
        if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
        if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<double> asDouble(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    return v.get<double>();
}

std::optional<std::string> asText(const Json& v) {
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

std::optional<std::vector<std::string>> asTexts(const Json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

const Json* member(const Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

namespace {
template <typename T, typename F> bool readWith(const Json& obj, std::string_view key, T& out, F convert) {
    const Json* m = member(obj, key);
    if (m == nullptr) return false;
    auto value = convert(*m);
    if (!value) return false;
    out = *value;
    return true;
}
} // namespace

bool read(const Json& obj, std::string_view key, bool& out) {
    return readWith(obj, key, out, asBool);
}
bool read(const Json& obj, std::string_view key, std::int64_t& out) {
    return readWith(obj, key, out, asInt);
}
bool read(const Json& obj, std::string_view key, int& out) {
    std::int64_t v = 0;
    if (!read(obj, key, v)) return false;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}
bool read(const Json& obj, std::string_view key, double& out) {
    return readWith(obj, key, out, asDouble);
}
bool read(const Json& obj, std::string_view key, std::string& out) {
    return readWith(obj, key, out, asText);
}
bool read(const Json& obj, std::string_view key, std::vector<std::string>& out) {
    return readWith(obj, key, out, asTexts);
}

std::optional<bool> boolAt(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? asBool(*m) : std::nullopt;
}
std::optional<std::int64_t> intAt(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? asInt(*m) : std::nullopt;
}
std::optional<double> doubleAt(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? asDouble(*m) : std::nullopt;
}
std::optional<std::string> textAt(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? asText(*m) : std::nullopt;
}

} // namespace base::json
