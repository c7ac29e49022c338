#pragma once
// JSON on nlohmann's ordered_json, so members keep the order they are written in.
// Nothing here throws: parse failures give nullopt, and member readers give nullopt for a
// member that is missing, null or of another type.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base::json {

using Json = nlohmann::ordered_json;

// Containers nested deeper than this make a text unreadable, in every reader of outside JSON.
inline constexpr std::size_t maxDepth = 512;

// Parses a complete JSON text (no trailing garbage, no comments) in time linear in its size.
// Ill-formed UTF-8 and nesting deeper than maxDepth fail. Of a repeated member name, the first
// position and the last value are kept.
std::optional<Json> parse(std::string_view text) noexcept;
// Compact or pretty (two-space indent) text; invalid UTF-8 in strings is replaced, never thrown.
std::string dump(const Json& value, bool pretty = false);

// Appends `s` as a JSON string: quotes, backslash and control characters escaped (\n, \t, …,
// else \u00XX), everything else byte for byte. `s` should be valid UTF-8.
void appendQuoted(std::string& out, std::string_view s);

// Typed views of one value.
std::optional<bool> asBool(const Json& v);                      // only true and false
std::optional<std::int64_t> asInt(const Json& v);               // whole numbers that fit in 64 bits
std::optional<double> asDouble(const Json& v);                  // any number
std::optional<std::string> asText(const Json& v);               // strings only
std::optional<std::vector<std::string>> asTexts(const Json& v); // an array of strings only

// The member `key` of an object, or null when `v` is no object or lacks it.
const Json* member(const Json& v, std::string_view key);

// Forgiving readers for records read member by member: a missing, null or ill-typed member
// leaves `out` alone. Return whether `out` was set.
bool read(const Json& obj, std::string_view key, bool& out);
bool read(const Json& obj, std::string_view key, std::int64_t& out);
bool read(const Json& obj, std::string_view key, int& out); // also refuses values outside int
bool read(const Json& obj, std::string_view key, double& out);
bool read(const Json& obj, std::string_view key, std::string& out);
bool read(const Json& obj, std::string_view key, std::vector<std::string>& out);

// Strict readers: the member must be present with the right type.
std::optional<bool> boolAt(const Json& obj, std::string_view key);
std::optional<std::int64_t> intAt(const Json& obj, std::string_view key);
std::optional<double> doubleAt(const Json& obj, std::string_view key);
std::optional<std::string> textAt(const Json& obj, std::string_view key);

} // namespace base::json
