/*
 * Turns web addresses into scheme, host and path, and uses that to tell whether an address is an
 * open chat of a known AI service and to build the address that starts a new one. The services are
 * rows of one table, filled from a set of host names. An incoming address is parsed, then its host
 * and path are compared with a row; an outgoing one is joined from a row and the escaped prompt,
 * then parsed as a last check.
 */
#include "ai/Agent.h"

#include "base/Text.h"

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// Leaves out "&", "=", "+", "#", "?" and "%", so these are escaped and a prompt cannot end its
// query value or start another parameter.
bool allowedInPrompt(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$'()*,;:@/").find(char(c)) != std::string_view::npos;
}

bool hostChar(unsigned char c) {
    // Letters, digits, the unreserved marks and escapes, and any byte of a non-ASCII name.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '%' || c >= 0x80;
}

} // namespace

std::optional<WebAddress> parseWebAddress(std::string_view text) {
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    WebAddress a;
    a.scheme = lowerAscii(text.substr(0, colon));
    if (a.scheme != "http" && a.scheme != "https") return std::nullopt;
    std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    const std::size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // A bracketed IPv6 host has colons of its own, so the port is looked for only after the "]".
    // The brackets stay in the host.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        if (const std::size_t c = authority.find(':'); c != std::string_view::npos) {
            host = authority.substr(0, c);
            port = authority.substr(c + 1);
        }
        for (unsigned char c : host)
            if (!hostChar(c)) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    if (port.size() > 5) return std::nullopt;
    for (char c : port)
        if (c < '0' || c > '9') return std::nullopt;
    a.host = std::string(host);
    a.path = std::string(rest.substr(0, rest.find_first_of("?#")));
    return a;
}

std::vector<Agent> Agent::table(const AgentHosts& h) {
    const std::string www = "www." + h.perplexity;
    return {
        {"claude", "Claude", "sparkle", "#E8A27C", "com.anthropic.claudefordesktop", h.claude, "/chat/",
         "https://" + h.claude + "/new?q=", "https://" + h.claude + "/new"},
        {"chatgpt", "ChatGPT", "bubble.left.and.bubble.right.fill", "#7FD8BE", "com.openai.chat", h.chatgpt,
         "/c/", "https://" + h.chatgpt + "/?q=", "https://" + h.chatgpt + "/"},
        {"perplexity", "Perplexity", "magnifyingglass", "#8FD3E8", "ai.perplexity.mac", h.perplexity,
         "/search/", "https://" + www + "/search?q=", "https://" + www + "/"},
        {"gemini", "Gemini", "diamond.fill", "#9DB4FF", std::nullopt, h.gemini, "/app/", std::nullopt,
         "https://" + h.gemini + "/app"},
    };
}

// Built once on first use and kept for the whole run, so the pointers byId gives out stay valid.
const std::vector<Agent>& Agent::all() {
    static const std::vector<Agent> rows = table(AgentHosts{});
    return rows;
}

const Agent* Agent::byId(std::string_view id) {
    for (const Agent& a : all())
        if (a.id == id) return &a;
    return nullptr;
}

std::string encodePrompt(std::string_view prompt) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(prompt.size() * 3);
    for (unsigned char c : prompt) {
        if (allowedInPrompt(c)) {
            out += char(c);
        } else {
            // Works byte by byte, so "é" (C3 A9 in UTF-8) becomes "%C3%A9".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// Without a prefill address, as for Gemini, the prompt is dropped and the home page is returned.
std::optional<std::string> Agent::newChat(std::string_view prompt) const {
    std::string address = (!prefill || prompt.empty()) ? home : *prefill + encodePrompt(prompt);
    if (!parseWebAddress(address)) return std::nullopt;
    return address;
}

bool Agent::matches(std::string_view url) const {
    const auto a = parseWebAddress(url);
    if (!a) return false;
    const std::string h = lowerAscii(a->host);
    const bool hostOk = h == host || (h.size() > host.size() + 1 && h.ends_with("." + host));
    if (!hostOk) return false;
    if (!a->path.starts_with(chatPath)) return false;
    // At least five characters must follow the prefix: with "/c/", "/c/abcd" fails (7 is not above
    // 3 + 4) and "/c/abcde" passes. The path holds no query, so a query cannot make up the length.
    return base::text::graphemeCount(a->path) > base::text::graphemeCount(chatPath) + 4;
}

// False for a row with no bundle ID, and when no lookup function is given.
bool Agent::installed(const std::function<bool(const std::string&)>& appInstalled) const {
    return bundleID && appInstalled && appInstalled(*bundleID);
}
