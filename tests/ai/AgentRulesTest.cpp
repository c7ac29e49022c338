/*
 * Pins down the decision rules behind the AI chat shortcuts: which services are offered, when the
 * next sample is due, how a page title becomes a chat title, what is remembered and stored, and
 * which route a prompt or a dropped item takes. The rules get their state and the time as
 * arguments, so the tests hand in small maps, flags and fixed moments and need no browser,
 * clipboard or running clock. The service rows come from the real Agent table, so its order and
 * addresses show up in the expected results.
 */
#include "ai/AgentRules.h"

#include <gtest/gtest.h>

using namespace AgentRules;

namespace {

// The id must be one of the table's, because the pointer from byId is dereferenced unchecked.
const Agent& row(const char* id) {
    return *Agent::byId(id);
}

// A moment counted from one fixed base, so results never depend on when the tests run. The cast
// takes fractional seconds to the clock's own tick, which lets offsets such as 14.001 be written
// as plain decimals.
base::WallTime at(double seconds) {
    return base::WallTime(std::chrono::seconds(1767603600)) +
           std::chrono::duration_cast<base::WallClock::duration>(std::chrono::duration<double>(seconds));
}

// Reduces the rows to their ids in the order given, so a comparison checks the order as well as
// the choice.
std::vector<std::string> ids(const std::vector<const Agent*>& agents) {
    std::vector<std::string> out;
    for (const Agent* a : agents)
        out.push_back(a->id);
    return out;
}

TEST(AgentShown, InstalledAppsAndSeenChatsInTableOrderElseTheFirstTwo) {
    // The installed flags go by position in this table: the third flag alone gives perplexity.
    const auto& all = Agent::all();
    const LastChat chat{"https://x.example/", "T", "org.mozilla.firefox", at(0)};
    struct Case {
        std::vector<bool> installed;
        std::vector<std::string> seen;
        std::vector<std::string> expected;
    };
    // Installed and seen services are merged, as in the last case, where chatgpt comes from its
    // flag and gemini from its chat. The third case names the seen chats in a scrambled order and
    // still gets the table's order back. With no flag and no chat, the first two rows stand in so
    // the choice is not empty.
    const Case cases[] = {
        {{false, false, false, false}, {}, {"claude", "chatgpt"}},
        {{false, false, true, false}, {}, {"perplexity"}},
        {{false, false, false, false},
         {"gemini", "claude", "perplexity", "chatgpt"},
         {"claude", "chatgpt", "perplexity", "gemini"}},
        {{false, true, false, false}, {"gemini"}, {"chatgpt", "gemini"}},
    };
    for (const Case& c : cases) {
        // Every seen id gets the same chat, whose address belongs to none of the services: only
        // the key in the map decides whether a row is shown.
        LastChats last;
        for (const auto& id : c.seen)
            last[id] = chat;
        EXPECT_EQ(ids(shown(all, c.installed, last)), c.expected);
    }
}

TEST(AgentSampling, OneSampleInFlightAndMoreThanFourteenSecondsApart) {
    struct Case {
        double since;
        bool sampling, force, due;
    };
    // The gap has to exceed fourteen seconds: exactly 14 is not due, 14.001 is. Forcing skips the
    // gap, as at 10, but not a sample still in flight, as at 1, so two never overlap.
    const Case cases[] = {
        {10, false, false, false}, {14, false, false, false}, {14.001, false, false, true},
        {10, false, true, true},   {100, true, false, false}, {1, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sampleDue(at(c.since), at(0), c.sampling, c.force), c.due)
            << c.since << c.sampling << c.force;
    EXPECT_TRUE(sampleDue(at(0), base::WallTime{}, false, false)); // the distant past
}

TEST(AgentClean, RemovesEveryServiceSuffixAndTrims) {
    struct Case {
        const char* agent;
        const char* title;
        const char* expected;
    };
    // A service name is cut wherever it stands, not just at the end: "x - Claude - Claude y" loses
    // " - Claude" twice and leaves "x y". A leading "Gemini - " goes too. When nothing but service
    // names or blanks remains, the title falls back to "Last chat". Trimming takes spaces and tabs
    // but leaves line breaks.
    const Case cases[] = {
        {"claude", "Trip planning - Claude", "Trip planning"},
        {"chatgpt", " | ChatGPT", "Last chat"},
        {"chatgpt", "ChatGPT", "Last chat"},
        {"gemini", "Gemini - Recipe ideas", "Recipe ideas"},
        {"claude", "\t A - ChatGPT | Perplexity - Claude \t", "A"}, // every suffix, whichever service
        {"claude", "x - Claude - Claude y", "x y"},
        {"claude", "x - claude", "x - claude"},     // case-sensitive
        {"perplexity", "Line one\n", "Line one\n"}, // line breaks stay
        {"claude", "   ", "Last chat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clean(c.title, row(c.agent)), c.expected) << c.title;
}

TEST(AgentSeen, StoresAConversationPageOnceAndReplacesOnANewTitle) {
    const auto& all = Agent::all();
    LastChats last;
    const std::string page = "https://claude.ai/chat/1234-5678";
    auto s = seen(all, last, page, "Topic - Claude", "org.mozilla.firefox", at(5));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->agentId, "claude");
    EXPECT_EQ(s->chat, (LastChat{page, "Topic", "org.mozilla.firefox", at(5)}));
    // The caller does the storing; without this step the next call would find no earlier chat to
    // compare with and report the page again.
    last[s->agentId] = s->chat;
    // Same address and same title, only 25 seconds later: nothing is returned, so the stored time
    // stays at the first sighting.
    EXPECT_FALSE(seen(all, last, page, "Topic - Claude", "org.mozilla.firefox", at(30)));
    auto renamed = seen(all, last, page, "Better topic - Claude", "org.mozilla.firefox", at(30));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->chat.title, "Better topic");
    EXPECT_EQ(renamed->chat.at, at(30));
    // None of these is a conversation: a start page, a foreign host with a chat-like path, text
    // that is no address, and a file address.
    for (const char* other : {"https://claude.ai/new", "https://example.com/chat/123456", "not an address",
                              "file:///chat/abcdef"})
        EXPECT_FALSE(seen(all, last, other, "x", "org.mozilla.firefox", at(40))) << other;
}

TEST(AgentStore, RoundTripsAndRefusesTheWholeMapForOneBadEntry) {
    // The half second checks that fractions survive the round trip, and the quotes in the title
    // that they are escaped and read back.
    LastChats last{
        {"claude", {"https://claude.ai/chat/abcdef", "Topic", "org.mozilla.firefox", at(0.5)}},
        {"gemini", {"https://gemini.google.com/app/123456", "G \"q\"", "com.google.Chrome", at(99)}}};
    const std::string text = encode(last);
    // No value above holds a quote followed by a colon and a space, so a hit could only come from
    // a spaced-out layout.
    EXPECT_EQ(text.find("\": "), std::string::npos); // compact
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(decode(text), last);
    // "at" counts seconds from 2001-01-01 UTC
    EXPECT_EQ(decode(R"({"chatgpt":{"url":"u","title":"t","browser":"b","at":0}})")->at("chatgpt").at,
              base::WallTime(std::chrono::seconds(978307200)));
    // The same moment on the 2001 scale: 1767603600 - 978307200 = 789296400 seconds, compared with
    // a tolerance because the result is floating point.
    EXPECT_NEAR(referenceSeconds(at(0)), 1767603600.0 - 978307200.0, 1e-6);
    // Unknown fields are ignored, so an entry with additions still loads.
    EXPECT_TRUE(decode(R"({"claude":{"url":"u","title":"t","browser":"b","at":1.5,"extra":[1]}})"));
    // a time the clock cannot hold is pinned, never overflowing
    const auto far = decode(R"({"claude":{"url":"u","title":"t","browser":"b","at":1e300}})");
    ASSERT_TRUE(far);
    // Only the direction is checked, not the exact limit: the pinned time must lie in the future
    // rather than wrap round into the past.
    EXPECT_GT(far->at("claude").at, at(0));
    // An empty object is a valid, empty map, unlike the refusals below, which give no map at all.
    EXPECT_EQ(decode("{}"), LastChats{});
    // In the first text the chatgpt entry is complete and only claude lacks its time, yet both are
    // refused. The others have a value of the wrong type, a null address, an entry or a top level
    // that is no object, or no JSON.
    for (
        const char* bad : {
            R"({"claude":{"url":"u","title":"t","browser":"b"},"chatgpt":{"url":"u","title":"t","browser":"b","at":1}})",
            R"({"claude":{"url":"u","title":"t","browser":"b","at":"1"}})",
            R"({"claude":{"url":"u","title":7,"browser":"b","at":1}})",
            R"({"claude":{"url":null,"title":"t","browser":"b","at":1}})",
            R"({"claude":"https://claude.ai"})",
            R"([{"url":"u"}])",
            "not json",
        })
        EXPECT_FALSE(decode(bad)) << bad;
}

TEST(AgentAsk, AddressUpToFifteenHundredCharactersElseTheClipboard) {
    const std::string limit(1500, 'a');
    const std::string over(1501, 'a');
    // 1500 characters of two code points each stay within the limit
    std::string accented;
    // Each round adds one visible character made of two code points and three UTF-8 bytes, 4500
    // bytes in all, so a limit counted in bytes or code points would turn this prompt away.
    for (int i = 0; i < 1500; ++i)
        accented += "e\u0301";
    struct Case {
        const char* agent;
        std::string prompt;
        AskPlan::Path path;
        std::optional<std::string> url;
    };
    // Gemini has no address that takes a prompt, so even "x" goes by the clipboard and its start
    // page is opened. An empty prompt has nothing to carry and takes the home route on either kind
    // of row.
    const Case cases[] = {
        {"claude", limit, AskPlan::Path::address, "https://claude.ai/new?q=" + limit},
        {"claude", over, AskPlan::Path::clipboard, "https://claude.ai/new"},
        {"chatgpt", "", AskPlan::Path::home, "https://chatgpt.com/"},
        {"gemini", "x", AskPlan::Path::clipboard, "https://gemini.google.com/app"},
        {"gemini", "", AskPlan::Path::home, "https://gemini.google.com/app"},
    };
    for (const Case& c : cases) {
        const AskPlan plan = ask(row(c.agent), c.prompt);
        EXPECT_EQ(plan.path, c.path) << c.agent << " " << c.prompt.size();
        EXPECT_EQ(plan.url, c.url);
    }
    EXPECT_EQ(ask(row("claude"), accented).path, AskPlan::Path::address);
    // The added letter is character 1501, the first past the limit.
    EXPECT_EQ(ask(row("claude"), accented + "e").path, AskPlan::Path::clipboard);
    EXPECT_EQ(openingTitle(row("gemini")), "Opening Gemini");
}

TEST(AgentPick, TextsForAPromptAndForNone) {
    EXPECT_EQ(pickTexts("p", "\u201Cp\u201D").title, "Ask about \u201Cp\u201D");
    EXPECT_EQ(pickTexts("p", "x").detail, "Opens a new chat with it filled in.");
    EXPECT_EQ(pickTexts("", "").title, "Which AI?");
    EXPECT_EQ(pickTexts("", "").detail, "Jump back into your last chat.");
    const std::string forty(40, 'x');
    EXPECT_EQ(selectionWhat(forty), "\u201C" + forty + "\u201D");
    // The cut comes after forty characters: the 41st is replaced by the ellipsis, which stands
    // inside the closing quote.
    EXPECT_EQ(selectionWhat(forty + "y"), "\u201C" + forty + "\u2026\u201D");
    EXPECT_EQ(pagePrompt("Docs", "https://a.example/"),
              "Help me with this page: Docs\nhttps://a.example/\n\n");
    EXPECT_EQ(pageWhat(""), "This page");
    EXPECT_EQ(pageWhat("Docs"), "Docs");
}

TEST(AgentFront, AConversationPageOrNoPageAsksAboutTheSelection) {
    const auto& all = Agent::all();
    // A conversation page is not itself worth asking about, so it counts like no page, while the
    // service's start page below is treated as an ordinary page.
    EXPECT_EQ(front(all, "https://chatgpt.com/c/abcdef-1"), Front::selection);
    EXPECT_EQ(front(all, "https://docs.example/page"), Front::page);
    EXPECT_EQ(front(all, "https://chatgpt.com/"), Front::page);
    EXPECT_EQ(front(all, std::nullopt), Front::selection);
    // Not a web address, so it is handled as if there were no page.
    EXPECT_EQ(front(all, "about:blank"), Front::selection);
}

TEST(AgentResume, TheChatElseTheAppElseTheStartPage) {
    const LastChat chat{"https://claude.ai/chat/abcdef", "T", "org.mozilla.firefox", at(0)};
    const LastChat odd{"javascript:alert(1)", "T", "org.mozilla.firefox", at(0)};
    struct Case {
        std::optional<LastChat> last;
        bool installed;
        ResumePlan::Path path;
        std::string url;
    };
    // A remembered chat wins even when the app is installed. The app route carries no address.
    const Case cases[] = {
        {chat, true, ResumePlan::Path::focusTab, chat.url},
        {std::nullopt, true, ResumePlan::Path::app, ""},
        {std::nullopt, false, ResumePlan::Path::home, "https://claude.ai/new"},
        {odd, false, ResumePlan::Path::home, "https://claude.ai/new"}, // not a web address: not opened
    };
    for (const Case& c : cases) {
        const auto plan = resume(row("claude"), c.last, c.installed);
        EXPECT_EQ(plan.path, c.path);
        EXPECT_EQ(plan.url, c.url);
    }
    // The plan also names the browser the chat was seen in, which the tab has to be looked for in.
    EXPECT_EQ(resume(row("claude"), chat, false).browser, "org.mozilla.firefox");
}

TEST(AgentHandOff, FilesFirstThenTheFirstTextThenTheFirstAddress) {
    using Kind = HandOff::Kind;
    struct Case {
        std::vector<std::string> urls, texts;
        Kind kind;
        std::vector<std::string> files;
        std::string prompt;
    };
    // Any file wins and the note beside it is dropped, leaving the prompt empty. Without files,
    // text beats a web address, and only the first text is used.
    const Case cases[] = {
        {{"file:///tmp/a.pdf", "file:///tmp/b.png"},
         {"note"},
         Kind::files,
         {"file:///tmp/a.pdf", "file:///tmp/b.png"},
         ""},
        {{"file:///tmp/a.pdf"}, {}, Kind::files, {"file:///tmp/a.pdf"}, ""},
        {{}, {"only text"}, Kind::prompt, {}, "only text"},
        {{}, {"first", "second"}, Kind::prompt, {}, "first"},
        {{"https://a.example/x"}, {}, Kind::prompt, {}, "https://a.example/x"},
        {{"https://a.example/x"}, {"text"}, Kind::prompt, {}, "text"},
        {{}, {}, Kind::nothing, {}, ""},
    };
    for (const Case& c : cases) {
        const auto h = handOff(c.urls, c.texts);
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.files, c.files);
        EXPECT_EQ(h.prompt, c.prompt);
    }
}

TEST(AgentHandOff, MessageNamesTheOneFileOrCountsThem) {
    // The name shown is the last part of the path with its percent escapes decoded.
    EXPECT_EQ(handTitle({"file:///tmp/My%20Report.pdf"}, row("claude")), "My Report.pdf ready for Claude");
    EXPECT_EQ(handTitle({"file:///a", "file:///b"}, row("chatgpt")), "2 files ready for ChatGPT");
    // Only an empty host or localhost means this machine. Escapes are decoded, so %2F becomes a
    // slash, but %00 is refused because a zero byte would end the path early in C calls.
    EXPECT_EQ(filePath("file://localhost/tmp/a%2Fb"), "/tmp/a/b");
    EXPECT_EQ(filePath("file://otherhost/tmp/a"), std::nullopt);
    EXPECT_EQ(filePath("https://a.example/"), std::nullopt);
    EXPECT_EQ(filePath("file:///tmp/a%00b"), std::nullopt);
}

} // namespace
