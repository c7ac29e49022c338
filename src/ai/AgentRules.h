#pragma once
// The AI chat shortcuts' rules: the last chats and their stored form, which services are
// offered, when the front tab is sampled, how tab titles are tidied, where a prompt goes, the
// texts of the choice alert and what a drop hands over. Now and every
// lookup come in as arguments. Rules only: no I/O, any thread.
#include "ai/Agent.h"
#include "base/Scheduler.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace AgentRules {

inline constexpr double sampleGap = 14;          // seconds from one sample's start to the next
inline constexpr std::size_t promptLimit = 1500; // characters that still go into an address
inline constexpr std::size_t whatLimit = 40;     // characters of a selection shown in the alert
inline constexpr std::size_t offered = 4;        // services in the row at most
inline constexpr std::size_t alertButtons = 3;
inline constexpr const char* storeKey = "tulo.agents.last";

struct LastChat {
    std::string url;
    std::string title;
    std::string browser; // the browser's bundle-style id
    base::WallTime at;
    bool operator==(const LastChat&) const = default;
};
using LastChats = std::map<std::string, LastChat>; // by Agent::id

// Compact JSON: {"<id>": {"url", "title", "browser", "at"}}, "at" in seconds since
// 2001-01-01 00:00:00 UTC as a floating-point number.
std::string encode(const LastChats& last);
// Nothing when the text is not such an object or any entry lacks a member or has one of
// another type (the whole map is then unreadable); further members are ignored.
std::optional<LastChats> decode(std::string_view json);

double referenceSeconds(base::WallTime t);
base::WallTime fromReferenceSeconds(double seconds);

// Every service whose app is installed or that has a last chat, at most four, in table order;
// Claude and ChatGPT when there is none.
std::vector<const Agent*> shown(const std::vector<Agent>& all, const std::vector<bool>& installed,
                                const LastChats& last);

// Whether a sample may start now.
bool sampleDue(base::WallTime now, base::WallTime lastSample, bool sampling, bool force);

// The title with every service's suffix removed and spaces and tabs trimmed; "Last chat" when
// nothing or only the service's name is left.
std::string clean(std::string_view title, const Agent& agent);

// What a sampled tab changes: the service it is a conversation of and the entry to store, or
// nothing (no service matches, or the same page with the same title is already stored).
struct Seen {
    std::string agentId;
    LastChat chat;
};
std::optional<Seen> seen(const std::vector<Agent>& all, const LastChats& last, const std::string& url,
                         const std::string& title, const std::string& browser, base::WallTime now);

// Where a prompt goes.
struct AskPlan {
    enum class Path { home, address, clipboard };
    Path path = Path::home;
    std::optional<std::string> url; // the address to open (none when it does not parse)
};
AskPlan ask(const Agent& agent, std::string_view prompt);
std::string openingTitle(const Agent& agent); // the clipboard path's message

// The choice alert's texts.
struct PickTexts {
    std::string title, detail;
};
PickTexts pickTexts(std::string_view prompt, std::string_view what);
// A selection as the alert names it: in curly quotes, its first 40 characters and "…" when longer.
std::string selectionWhat(std::string_view text);
std::string pagePrompt(std::string_view title, std::string_view url);
std::string pageWhat(std::string_view title);

// What the hot key does with the front browser's tab (none when it could not be read).
enum class Front { selection, page };
Front front(const std::vector<Agent>& all, const std::optional<std::string>& tabUrl);

// What a tap brings back.
struct ResumePlan {
    enum class Path { focusTab, app, home, nothing };
    Path path = Path::nothing;
    std::string url;     // focusTab: the chat's address; home: the start page
    std::string browser; // focusTab: where it was seen
};
ResumePlan resume(const Agent& agent, const std::optional<LastChat>& last, bool installed);

// What a drop hands over, from what its items delivered in the order they completed.
struct HandOff {
    enum class Kind { nothing, files, prompt };
    Kind kind = Kind::nothing;
    std::vector<std::string> files; // file addresses
    std::string prompt;
};
HandOff handOff(const std::vector<std::string>& urls, const std::vector<std::string>& texts);
bool isFileAddress(std::string_view url);
// The message title for files handed to a service: the one file's name, else "<n> files".
std::string handTitle(const std::vector<std::string>& files, const Agent& agent);
// A file address's local path, percent escapes undone; nothing for another address.
std::optional<std::string> filePath(std::string_view url);

} // namespace AgentRules
