#pragma once
// Reads one `tulo://` job report as any local program may send it: the route (host and path,
// slashes trimmed at both ends, compared case-sensitively by the caller) and the query items.
// Rules only: no Qt, no I/O, never throws. Text is taken from the raw address, because URL
// classes lower-case the host and routes are case-sensitive.
#include <map>
#include <string>
#include <string_view>

namespace jobroute {

struct Report {
    std::string route;
    // Percent-decoded; "+" stays "+"; an item without "=" has the empty value; the last of a
    // repeated name wins. Empty when any part of the query is malformed or not UTF-8.
    std::map<std::string, std::string> query;

    const std::string* find(const std::string& name) const {
        const auto it = query.find(name);
        return it == query.end() ? nullptr : &it->second;
    }
};

Report read(std::string_view url);

// Percent-decodes `text`; false on a malformed escape.
bool percentDecode(std::string_view text, std::string& out);

} // namespace jobroute
