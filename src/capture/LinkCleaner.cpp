/*
 * Strips known tracking parameters from a web link and reports how many went and from which host.
 * The text is first checked strictly against the URI grammar, which yields the host and the bounds
 * of the query; the query is then split at "&" and each item's decoded name is compared with the
 * tracker list. Later steps rely on that check, as the decoder does not test its hex digits again.
 * Whatever is not a tracker is copied unchanged, and a link with nothing to remove gives no
 * result.
 */
#include "base/Text.h"
#include "capture/ClipDecoder.h"
#include "capture/Decimal.h"

#include <arpa/inet.h>
#include <array>
#include <string>
#include <vector>

namespace ClipDecoder {
namespace {

// Query names that only follow the reader around. An entry ending in "_" is a prefix.
constexpr std::array<std::string_view, 20> trackerNames{
    "utm_",   "fbclid", "gclid",   "dclid", "msclkid", "igshid", "igsh",    "si",      "mc_cid", "mc_eid",
    "_hsenc", "_hsmi",  "mkt_tok", "yclid", "twclid",  "ttclid", "ref_src", "ref_url", "spm",    "s_cid",
};

// These tests cover ASCII only and ignore the locale. A raw byte of 0x80 or above belongs to no
// class, so a link containing one unescaped is rejected.
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
// The set includes "&" and "=", which is why a whole query can be checked in one run before it is
// split.
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
bool isSchemeChar(char c) {
    return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
}

// The caller must pass a hex digit; anything that is not 0-9 or a-f is taken as A-F.
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Every character is one of `allowed` or a well-formed percent escape.
template <typename Allowed> bool validRun(std::string_view s, Allowed allowed) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // Both digits must lie inside the run, so "%2" at the end fails just as "%4G" does.
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!allowed(s[i])) {
            return false;
        }
    }
    return true;
}

bool isPchar(char c) {
    return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@';
}
bool isPathChar(char c) {
    return isPchar(c) || c == '/';
}
bool isQueryChar(char c) {
    return isPchar(c) || c == '/' || c == '?';
}

// Expects text that validRun accepted. "%75tm_source" gives 7 * 16 + 5 = 117, the letter u, and so
// "utm_source". Escapes may spell bytes that are not UTF-8, such as "%FF", and then there is no
// result.
std::optional<std::string> percentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    if (!base::text::isValidUtf8(out)) return std::nullopt;
    return out;
}

bool validIpLiteral(std::string_view inner) {
    if (!inner.empty() && (inner.front() == 'v' || inner.front() == 'V')) {
        // IPvFuture: "v" hex digits "." then unreserved, sub-delims or ":".
        const auto dot = inner.find('.');
        // A dot before position 2 means that no version digit follows the "v", and a dot at the
        // very end means that no address follows.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == inner.size()) return false;
        for (char c : inner.substr(1, dot - 1))
            if (!isHex(c)) return false;
        for (char c : inner.substr(dot + 1))
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        return true;
    }
    if (inner.size() > 45) return false;
    // inet_pton needs a terminated string, which a view into the link is not.
    const std::string address(inner);
    unsigned char bytes[16];
    return inet_pton(AF_INET6, address.c_str(), bytes) == 1;
}

// authority = [ userinfo "@" ] host [ ":" port ]; gives the host's text, or nullopt.
std::optional<std::string_view> validAuthority(std::string_view authority) {
    // For "user@[::1]:8080" the host is "[::1]", brackets included, and the port "8080". The split
    // is at the first "@"; a second one would land in the host or port, where it is not allowed.
    std::string_view hostPort = authority;
    if (const auto at = authority.find('@'); at != std::string_view::npos) {
        if (!validRun(authority.substr(0, at),
                      [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }))
            return std::nullopt;
        hostPort = authority.substr(at + 1);
    }
    std::string_view host;
    std::string_view port;
    if (hostPort.starts_with('[')) {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos || !validIpLiteral(hostPort.substr(1, close - 1)))
            return std::nullopt;
        host = hostPort.substr(0, close + 1);
        const auto rest = hostPort.substr(close + 1);
        if (!rest.empty()) {
            // Only a port may follow the closing bracket.
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
        }
    } else {
        // The first colon ends the host, so a second one falls into the port and fails the digit
        // test. Without a colon, substr with npos takes everything.
        const auto colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        if (colon != std::string_view::npos) port = hostPort.substr(colon + 1);
        if (!validRun(host, [](char c) { return isUnreserved(c) || isSubDelim(c); })) return std::nullopt;
    }
    // An empty port passes, as the grammar allows a colon with nothing after it.
    for (char c : port)
        if (!isDigit(c)) return std::nullopt;
    return host;
}

// The host is a view into the text given to readAddress, and both offsets count from the start of
// that text, so it must outlive this struct.
struct Address {
    std::string_view host;  // empty when the address has none
    std::size_t queryStart; // just after the "?"
    std::size_t queryEnd;   // at the "#" or the end
};

// Reads an RFC 3986 URI reference; nullopt when it is not one or has no query.
std::optional<Address> readAddress(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isSchemeChar(s[i]))
        ++i;
    // A scheme must start with a letter and run right up to a colon. If it does not, parsing
    // starts again at 0 and the text is treated as a relative reference.
    const bool hasScheme = i > 0 && i < s.size() && s[i] == ':' && isAlpha(s[0]);
    std::size_t pos = hasScheme ? i + 1 : 0;

    const std::size_t queryMark = s.find('?', pos);
    const std::size_t fragmentMark = s.find('#', pos);
    const std::size_t hierEnd = std::min(queryMark, fragmentMark);
    // A "?" after the "#" is part of the fragment and does not start a query. As npos is the
    // largest value, a missing "#" compares as lying after everything.
    if (queryMark == std::string_view::npos || queryMark > fragmentMark) return std::nullopt;
    std::string_view hier = s.substr(pos, hierEnd - pos);

    Address address{.host = {}, .queryStart = queryMark + 1, .queryEnd = std::min(fragmentMark, s.size())};
    if (hier.starts_with("//")) {
        // The search starts at 2 to skip the leading slashes. With no path the authority runs to
        // the end of this part, which already stops before the query.
        const auto authorityEnd = std::min(hier.find('/', 2), hier.size());
        const auto host = validAuthority(hier.substr(2, authorityEnd - 2));
        if (!host) return std::nullopt;
        address.host = *host;
        hier = hier.substr(authorityEnd);
    } else if (!hasScheme) {
        // Without a scheme, a colon in the first segment would make it read as one.
        const auto segment = hier.substr(0, hier.find('/'));
        if (segment.find(':') != std::string_view::npos) return std::nullopt;
    }
    if (!validRun(hier, isPathChar)) return std::nullopt;
    if (!validRun(s.substr(address.queryStart, address.queryEnd - address.queryStart), isQueryChar))
        return std::nullopt;
    // The fragment allows the same characters as the query. "#" is not among them, so a second one
    // makes the link invalid.
    if (fragmentMark != std::string_view::npos && !validRun(s.substr(fragmentMark + 1), isQueryChar))
        return std::nullopt;
    return address;
}

// Plain ASCII is lowered here byte by byte; a single byte outside it hands the whole string to the
// Unicode version.
std::string lowered(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return base::text::lower(s);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// An item without "=" is all name. Decoding first means that an escaped letter does not hide a
// tracker, while a name that does not decode to UTF-8 counts as no tracker and is kept.
bool isTracker(std::string_view item) {
    const auto name = percentDecoded(item.substr(0, item.find('=')));
    if (!name) return false;
    // Full case mapping, so that a name like "m\u212At_tok" (Kelvin sign) matches as well.
    const std::string lower = lowered(*name);
    for (std::string_view tracker : trackerNames) {
        // "utm_" matches "utm_source" by prefix, but "si" matches only "si" and not "size".
        if (tracker.ends_with('_') ? std::string_view(lower).starts_with(tracker) : lower == tracker)
            return true;
    }
    return false;
}

} // namespace

std::optional<Decoded> link(std::string_view text) {
    // A cheap test before the full parse. It is case-sensitive and also lets "https" through.
    if (text.find(' ') != std::string_view::npos || !text.starts_with("http")) return std::nullopt;
    const auto address = readAddress(text);
    if (!address) return std::nullopt;

    // Work on the query's own text: decoding and re-encoding the kept items would change what
    // they say ("a%2Bb" is not "a+b"), so every kept item stays byte for byte.
    const std::string_view query = text.substr(address->queryStart, address->queryEnd - address->queryStart);
    std::string kept;
    std::size_t dropped = 0;
    // Tracks whether an item was kept, which kept.empty() cannot tell: for "&a=1" the first item
    // is empty but kept, and its "&" must survive.
    bool first = true;
    for (std::size_t start = 0;;) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto item = query.substr(start, end - start);
        if (isTracker(item)) {
            ++dropped;
        } else {
            if (!first) kept.push_back('&');
            kept.append(item);
            first = false;
        }
        // The test comes after the item is handled, so a trailing "&" still yields one last empty
        // item and "a=1&" keeps its ending.
        if (end == query.size()) break;
        start = end + 1;
    }
    if (dropped == 0) return std::nullopt;

    // Cuts just before the "?", which returns only if something was kept. A link ending in
    // "/p?utm_source=x&id=5#top" ends in "/p?id=5#top", and with no id it would end in "/p#top".
    // The text from queryEnd on is the fragment with its "#", or nothing.
    std::string cleaned(text.substr(0, address->queryStart - 1));
    if (!kept.empty()) cleaned.append("?").append(kept);
    cleaned.append(text.substr(address->queryEnd));

    std::string host;
    // The host is decoded for display only, and shown as written if its escapes are not UTF-8; the
    // copied link keeps the original spelling. A link without a host is described simply as
    // "link".
    if (!address->host.empty()) host = percentDecoded(address->host).value_or(std::string(address->host));
    std::string detail = decimal(dropped) + (dropped == 1 ? " tracker" : " trackers") + " removed from " +
                         (host.empty() ? std::string("link") : host);
    return Decoded{.kind = Decoded::Kind::link,
                   .title = "Clean link",
                   .detail = std::move(detail),
                   .copy = std::move(cleaned),
                   .hex = std::nullopt,
                   .open = std::nullopt};
}

} // namespace ClipDecoder
