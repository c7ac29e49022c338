#pragma once
// The AI chat services the island reaches: how each is named and drawn, which desktop app serves
// it, how its conversation pages are told apart, and the address that starts a new chat with a
// prompt filled in. The table is fixed and its order matters: filters keep it, fallbacks take its
// first rows and the first row that matches a page wins. Rules only: no I/O, any thread.
#include "shell/style/Color.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An http or https address split into the parts the rules look at. Any other scheme, a missing
// host, white space or control characters, or a malformed port makes a text no address at all.
struct WebAddress {
    std::string scheme; // lower-cased
    std::string host;   // as written
    std::string path;   // without query or fragment
};
std::optional<WebAddress> parseWebAddress(std::string_view text);

// The public web hosts of the four services' chat sites.
struct AgentHosts {
    std::string claude = "claude.ai";
    std::string chatgpt = "chatgpt.com";
    std::string perplexity = "perplexity.ai"; // its pages are on the www sub-domain
    std::string gemini = "gemini.google.com";
};

struct Agent {
    std::string id;
    std::string name;
    std::string symbol;
    std::string tint; // "#RRGGBB"
    std::optional<std::string> bundleID;
    std::string host;                   // lower-case; only for recognising pages
    std::string chatPath;               // the path prefix of one conversation's page
    std::optional<std::string> prefill; // an https address ending in "?q=", when the service takes one
    std::string home;

    bool operator==(const Agent&) const = default;

    // The four rows for the given hosts, in their fixed order.
    static std::vector<Agent> table(const AgentHosts& hosts);
    // The built-in table, made once.
    static const std::vector<Agent>& all();
    static const Agent* byId(std::string_view id);

    // The address that opens a new chat with `prompt` filled in: the start page when the prompt
    // is empty or the service takes none; nothing when the address does not parse.
    std::optional<std::string> newChat(std::string_view prompt) const;
    // Whether `url` is one conversation page of this service.
    bool matches(std::string_view url) const;
    // Whether the desktop app is installed, asked of `appInstalled` on every call.
    bool installed(const std::function<bool(const std::string&)>& appInstalled) const;
    Color color() const { return Color::hex(tint); }
};

// `prompt` as it goes after "?q=": every byte outside the letters, digits and
// - . _ ~ ! $ ' ( ) * , ; : @ / as "%" and two upper-case hexadecimal digits.
std::string encodePrompt(std::string_view prompt);
