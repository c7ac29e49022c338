// What the AI chat shortcuts read from outside: the stored last chats (any bytes in the user's
// defaults) and the front tab's address and title. Checks their promises: a map that reads back
// writes out and reads back the same, an address has an http or https scheme and a host, and a
// tidied title is never empty.
#include "ai/AgentRules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto last = AgentRules::decode(text)) {
        auto again = AgentRules::decode(AgentRules::encode(*last));
        if (!again || again->size() != last->size()) std::abort();
        for (const auto& [id, chat] : *last)
            if (again->at(id).url != chat.url || again->at(id).title != chat.title) std::abort();
    }
    if (auto a = parseWebAddress(text)) {
        if (a->host.empty() || (a->scheme != "http" && a->scheme != "https")) std::abort();
    }
    for (const Agent& agent : Agent::all()) {
        (void)agent.matches(text);
        if (AgentRules::clean(text, agent).empty()) std::abort();
    }
    (void)AgentRules::front(Agent::all(), text);
    return 0;
}
