#include "base/Json.h"

#include <cmath>
#include <limits>

namespace base::json {

std::optional<Json> parse(std::string_view text) noexcept {
    // nlohmann's reader takes a NUL byte for the end of the input and would accept "{}\0junk";
    // a raw NUL is never valid JSON, inside strings or out.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    try {
        Json v = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                             /*ignore_comments=*/false);
        if (v.is_discarded()) return std::nullopt;
        return v;
    } catch (...) {
        // The parser does not throw with exceptions off; allocation still can.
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
