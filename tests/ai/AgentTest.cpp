/*
 * Checks the table of AI services and what each row can do: build the address of a new chat,
 * recognise a conversation page, and tell whether its desktop app is installed. The web address
 * parser is tested on its own at the end, with the forms it must refuse. The expected strings are
 * written out in full, so a change to a row's addresses or to the encoding shows up here.
 */
#include "ai/Agent.h"

#include <gtest/gtest.h>

namespace {

// EXPECT_NE names the unknown id in the output before the dereference; the ASSERT forms cannot be
// used in a function that returns a value.
const Agent& row(const char* id) {
    const Agent* a = Agent::byId(id);
    EXPECT_NE(a, nullptr) << id;
    return *a;
}

TEST(AgentTable, FourRowsInTheirOrderWithTheirAddresses) {
    const auto& all = Agent::all();
    // Must stop the test on failure, since the rows are indexed below.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].id, "claude");
    EXPECT_EQ(all[1].id, "chatgpt");
    EXPECT_EQ(all[2].id, "perplexity");
    EXPECT_EQ(all[3].id, "gemini");
    EXPECT_EQ(all[0].home, "https://claude.ai/new");
    EXPECT_EQ(all[0].prefill, "https://claude.ai/new?q=");
    EXPECT_EQ(all[1].home, "https://chatgpt.com/");
    EXPECT_EQ(all[1].prefill, "https://chatgpt.com/?q=");
    EXPECT_EQ(all[2].home, "https://www.perplexity.ai/");
    EXPECT_EQ(all[2].prefill, "https://www.perplexity.ai/search?q=");
    EXPECT_EQ(all[3].home, "https://gemini.google.com/app");
    // Gemini has neither a prompt address nor an app id, so its new chat is always the start page
    // and it never counts as installed.
    EXPECT_EQ(all[3].prefill, std::nullopt);
    EXPECT_EQ(all[3].bundleID, std::nullopt);
    EXPECT_EQ(all[1].color(), Color::hex("#7FD8BE"));
}

TEST(AgentNewChat, EncodesThePromptIntoTheAddress) {
    struct Case {
        const char* agent;
        std::string prompt;
        std::string expected;
    };
    // Characters that would end or split the query value are escaped, such as &, =, ?, + and #,
    // while marks such as / : @ $ and brackets ( ) stay readable. Other text is escaped byte by
    // byte in UTF-8: é becomes %C3%A9 and the opening quote %E2%80%9C.
    const Case cases[] = {
        {"chatgpt", "a b&c=d?e+f#g", "https://chatgpt.com/?q=a%20b%26c%3Dd%3Fe%2Bf%23g"},
        {"claude", "/:@~()", "https://claude.ai/new?q=/:@~()"},
        {"claude", "-._!$'*,;", "https://claude.ai/new?q=-._!$'*,;"},
        {"claude", "caf\u00E9 \u201Cx", "https://claude.ai/new?q=caf%C3%A9%20%E2%80%9Cx"},
        {"claude", "a\nb\t\"%<>[]\\^`{|}",
         "https://claude.ai/new?q=a%0Ab%09%22%25%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        {"perplexity", "$(rm -rf ~)", "https://www.perplexity.ai/search?q=$(rm%20-rf%20~)"},
        // an empty prompt opens the start page on every row; Gemini always does
        {"claude", "", "https://claude.ai/new"},
        {"chatgpt", "", "https://chatgpt.com/"},
        {"perplexity", "", "https://www.perplexity.ai/"},
        {"gemini", "", "https://gemini.google.com/app"},
        {"gemini", "hello", "https://gemini.google.com/app"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row(c.agent).newChat(c.prompt), c.expected) << c.agent << " " << c.prompt;
}

TEST(AgentMatches, OnlyOneConversationPageOfTheService) {
    struct Case {
        const char* agent;
        const char* url;
        bool matches;
    };
    // A page needs the service's host or a sub-domain of it, and a path with at least five
    // characters after the prefix, so "abcd" fails and "abcde" passes. Port, user name, query and
    // fragment play no part. The Perplexity search with ?q= fails because its path is just
    // "/search".
    const Case cases[] = {
        {"claude", "https://claude.ai/chat/abcd", false},     // prefix + 4 characters
        {"claude", "https://claude.ai/chat/abcde", true},     // prefix + 5
        {"claude", "https://CLAUDE.AI/chat/abcde", true},     // the host is lower-cased first
        {"claude", "https://claude.ai/Chat/abcde", false},    // the path is compared as it is
        {"claude", "https://eu.claude.ai/chat/abcde", true},  // any sub-domain
        {"claude", "https://notclaude.ai/chat/abcde", false}, // no dot before the host
        {"claude", "https://claude.ai.evil.com/chat/abcde", false},
        {"claude", "https://claude.ai/chat/abcde?x=1#frag", true},
        {"claude", "https://claude.ai/new?q=/chat/abcdefgh", false}, // the query is not the path
        {"claude", "ftp://claude.ai/chat/abcde", false},             // only web addresses
        {"claude", "javascript://claude.ai/chat/abcde", false},
        {"claude", "/chat/abcdefgh", false}, // no host
        {"claude", "https:///chat/abcdefgh", false},
        {"claude", "https://claude.ai/chat/abc de", false}, // white space: no address
        {"claude", "http://user@claude.ai:8443/chat/abcde", true},
        {"chatgpt", "https://chatgpt.com/", false},
        {"chatgpt", "https://chatgpt.com/c/", false},
        {"chatgpt", "https://chatgpt.com/c/6789-abcd", true},
        {"perplexity", "https://www.perplexity.ai/search/what-is-x", true},
        {"perplexity", "https://www.perplexity.ai/search?q=what%20is%20it", false},
        {"gemini", "https://gemini.google.com/app/5d2f1a", true},
        {"gemini", "https://gemini.google.com/app", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row(c.agent).matches(c.url), c.matches) << c.agent << " " << c.url;
}

TEST(AgentInstalled, AsksTheLookupEachTimeAndNeverForGemini) {
    std::vector<std::string> asked;
    bool answer = true;
    // Records each question, so the test can see how often the lookup ran as well as what it
    // answered.
    auto lookup = [&](const std::string& id) {
        asked.push_back(id);
        return answer;
    };
    EXPECT_TRUE(row("claude").installed(lookup));
    // Changing the answer between two calls shows that the first result is not kept.
    answer = false;
    EXPECT_FALSE(row("claude").installed(lookup));
    // Without an app id there is nothing to look up, so this adds no entry to the list checked
    // next.
    EXPECT_FALSE(row("gemini").installed(lookup));
    EXPECT_EQ(asked,
              (std::vector<std::string>{"com.anthropic.claudefordesktop", "com.anthropic.claudefordesktop"}));
}

TEST(WebAddress, ReadsOnlyWellFormedHttpAddresses) {
    EXPECT_TRUE(parseWebAddress("HTTPS://example.com"));
    EXPECT_EQ(parseWebAddress("https://example.com")->path, "");
    // The brackets of an IPv6 host stay part of the host, and the port is left out of it.
    EXPECT_EQ(parseWebAddress("https://[::1]:80/x")->host, "[::1]");
    // Refused are a missing scheme, missing slashes, an empty host, a space or control character,
    // a port with a letter, other schemes and an unclosed bracket.
    for (const char* bad : {"", "example.com/x", "https:example.com", "https://", "https://exa mple.com/",
                            "https://example.com:80a/", "file:///etc/passwd", "data:text/html,x",
                            "https://exa\x01mple.com/", "https://[::1/x"})
        EXPECT_FALSE(parseWebAddress(bad)) << bad;
}

} // namespace
