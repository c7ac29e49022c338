#include "capture/JobRoute.h"

#include "base/Text.h"

namespace jobroute {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSchemeChar(char c, bool first) {
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::map<std::string, std::string> readQuery(std::string_view query) {
    std::map<std::string, std::string> items;
    std::size_t at = 0;
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(at, end - at);
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            std::string name, value;
            if (!percentDecode(item.substr(0, eq), name)) return {};
            if (eq != std::string_view::npos && !percentDecode(item.substr(eq + 1), value)) return {};
            if (!base::text::isValidUtf8(name) || !base::text::isValidUtf8(value)) return {};
            items[std::move(name)] = std::move(value);
        }
        at = end + 1;
    }
    return items;
}

} // namespace

bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return true;
}

Report read(std::string_view url) {
    Report report;
    // Drop the fragment, then split off the query.
    if (const auto hash = url.find('#'); hash != std::string_view::npos) url = url.substr(0, hash);
    std::string_view query;
    bool hasQuery = false;
    if (const auto q = url.find('?'); q != std::string_view::npos) {
        query = url.substr(q + 1);
        url = url.substr(0, q);
        hasQuery = true;
    }
    // The scheme, when there is one.
    std::size_t i = 0;
    while (i < url.size() && isSchemeChar(url[i], i == 0))
        ++i;
    if (i > 0 && i < url.size() && url[i] == ':') url = url.substr(i + 1);

    std::string_view host, path = url;
    if (url.starts_with("//")) {
        const std::string_view rest = url.substr(2);
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos)
            authority = authority.substr(at + 1);
        if (!authority.starts_with('[')) // an IPv6 literal keeps its colons
            if (const auto colon = authority.find(':'); colon != std::string_view::npos)
                authority = authority.substr(0, colon);
        host = authority;
    }
    std::string decodedHost, decodedPath;
    if (!percentDecode(host, decodedHost) || !percentDecode(path, decodedPath)) return report;
    std::string route = decodedHost + decodedPath;
    std::size_t from = 0, to = route.size();
    while (from < to && route[from] == '/')
        ++from;
    while (to > from && route[to - 1] == '/')
        --to;
    report.route = route.substr(from, to - from);
    if (hasQuery) report.query = readQuery(query);
    return report;
}

} // namespace jobroute
