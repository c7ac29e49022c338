/*
 * Turns the text of the update feed into a Feed, reads build numbers, and decides from two times
 * whether a check is due. Bad input leads to an empty result or a default value, not to an
 * exception.
 */
#include "update/UpdateRules.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace update {

std::optional<Feed> parseFeed(std::string_view body) {
    if (body.size() > feedCap) return std::nullopt;
    // The last argument turns exceptions off; a syntax error then shows as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Feed f;
    if (const auto it = j.find("build");
        it != j.end() && (it->is_number_integer() || it->is_number_unsigned()))
        f.build = it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                      ? INT64_MAX
                      : it->get<std::int64_t>();
    const auto text = [&](const char* key, std::string& out) {
        if (const auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
    };
    text("version", f.version);
    text("url", f.url);
    text("notes", f.notes);
    return f;
}

std::int64_t parseBuildNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars accepts a minus sign itself, so without this test "+-5" would pass as -5.
    if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return negative ? -v : v;
}

bool dueForCheck(bool manual, std::optional<base::WallTime> last, base::WallTime now) {
    if (manual || !last) return true;
    return std::chrono::duration<double>(now - *last).count() >= checkInterval;
}

} // namespace update
