// The AI chat shortcuts on fakes and virtual time: the browser, the keys, the apps, the opener
// and the clipboard are doubles; the hub is real.
#include "ai/Agents.h"

#include "island/HubFixture.h"
#include "platform/fake/FakePasteboard.h"
#include "shell/Clipboard.h"

#include <set>

namespace {

// Drives the AI chat shortcuts through recording doubles and checks what they ask, open, launch,
// store and show. The fixture passes closures and references onto its own fields, so a test
// changes the surroundings by assigning a field and reads the outcome from the recorded vectors.
// Tab and focus answers are held until the test releases them, which lets it look at the state in
// between. Waiting and deferred work moves only when the test advances the clock or runs what is
// due. The clipboard's pasteboard is set statically, so it goes in before the first instance is
// built and comes out after the last is gone.
struct FakeBrowsers final : services::Browsers {
    std::set<std::string> known{"org.mozilla.firefox"};
    std::vector<std::string> asked;
    std::function<void(std::optional<services::BrowserTab>)> pending;
    bool isBrowser(const std::string& id) const override { return known.contains(id); }
    void frontTab(const std::string& id,
                  std::function<void(std::optional<services::BrowserTab>)> done) override {
        asked.push_back(id);
        // Keeps just the latest callback. A second request before answer() would overwrite the
        // first, so a test answers each request before it causes another.
        pending = std::move(done);
    }
    void answer(std::optional<services::BrowserTab> tab) {
        // Moving the callback out first leaves pending empty while it runs, so a request made from
        // inside it is kept, and a second answer without a new request fails the check below.
        auto done = std::exchange(pending, nullptr);
        // A failed ASSERT leaves just this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(done);
        done(std::move(tab));
    }
};

struct FakeKeys final : services::Keys {
    std::vector<std::string> calls;
    std::vector<bool> expectingAtSend; // whether the copy watcher was told before each chord
    std::function<void()> onSend;
    void askForAccess() override { calls.push_back("askForAccess"); }
    void press(const std::string& chord) override { calls.push_back("press " + chord); }
    void send(const std::string& chord) override {
        calls.push_back("send " + chord);
        // Read at the moment of the chord, because the announcement has to come before the copy
        // can land. A check after the call could not show that order.
        expectingAtSend.push_back(Clipboard::expectingOwnChange());
        // Lets a test put text on the pasteboard during the chord, as the front app would.
        if (onSend) onSend();
    }
};

// Counts the store's writes.
struct CountingDefaults final : base::MemoryDefaults {
    int writes = 0;
    void set(std::string_view key, base::DefaultsValue value) override {
        // Counts a write even if the value equals the stored one, so an unchanged count proves
        // that the write was skipped and not repeated.
        ++writes;
        MemoryDefaults::set(key, std::move(value));
    }
};

class AgentsTest : public testing_support::HubFixture {
protected:
    platform::FakePasteboard board;
    CountingDefaults store;
    FakeBrowsers browsers;
    FakeKeys keys;
    // Read through a closure, so a new value takes effect without calling make() again. The same
    // goes for trusted and apps.
    std::string front = "org.mozilla.firefox";
    bool trusted = true;
    std::set<std::string> apps;
    std::vector<std::string> opened;   // the default browser
    std::vector<std::string> launched; // "<app> <addresses>"
    std::vector<std::string> focusAsked;
    // Holds the answer to the latest focus request. Tests take it out with exchange, so an old
    // answer cannot be mistaken for that of a new request.
    std::function<void(bool)> focusDone;
    std::unique_ptr<Agents> agents;

    void SetUp() override {
        HubFixture::SetUp();
        Clipboard::usePasteboard(&board);
        make();
    }
    void TearDown() override {
        agents.reset();
        Clipboard::usePasteboard(nullptr);
    }
    void make() {
        // Ends the old instance before the new one is built; assigning alone would construct the
        // second while the first still shares the hub and the store.
        agents.reset();
        agents = std::make_unique<Agents>(Agents::Deps{
            hub(), clock, store, [this] { return front; }, browsers,
            [this](const std::string& browser, const std::string& url, std::function<void(bool)> done) {
                focusAsked.push_back(browser + " " + url);
                focusDone = std::move(done);
            },
            keys, [this] { return trusted; }, [this](const std::string& id) { return apps.contains(id); },
            [this](const std::string& app, const std::vector<std::string>& urls) {
                // Accepts installed apps and known browsers. False tells the caller that nothing
                // was launched, so it can fall back to another way of opening.
                if (!apps.contains(app) && !browsers.known.contains(app)) return false;
                std::string line = app;
                for (const auto& u : urls)
                    line += " " + u;
                launched.push_back(line);
                return true;
            },
            [this](const std::string& url) { opened.push_back(url); }});
    }
    void see(const std::string& url, const std::string& title) {
        // Forced, so the time since the last sample does not matter. The front app must be a known
        // browser and no request may be open, or answer() finds no callback.
        agents->sample(true);
        browsers.answer(services::BrowserTab{url, title});
    }
    std::vector<std::string> shownIds() {
        std::vector<std::string> out;
        // Keeps the order of shown(), so comparing the result checks the order as well as the
        // members.
        for (const auto& a : agents->shown())
            out.push_back(a.id);
        return out;
    }
    std::vector<std::string> buttons() {
        std::vector<std::string> out;
        if (hub().alert())
            for (const auto& a : hub().alert()->actions)
                out.push_back(a.title);
        return out;
    }
};

TEST_F(AgentsTest, ShownFollowsInstalledAppsAndSeenChats) {
    // With no app installed and no chat seen, these two stand in. As soon as one service has an
    // app or a chat, they drop out unless they have one themselves.
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"claude", "chatgpt"}));
    apps = {"ai.perplexity.mac"};
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"perplexity"}));
    EXPECT_TRUE(agents->shown().front().installed);
    apps.clear();
    see("https://gemini.google.com/app/abc123", "Plans");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"gemini"}));
    EXPECT_EQ(agents->shown().front().lastTitle, "Plans");
}

TEST_F(AgentsTest, SamplesAtMostOnceInFlightAndMoreThanFourteenSecondsApart) {
    agents->sample(false);
    ASSERT_EQ(browsers.asked.size(), 1u);
    agents->sample(true); // in flight: refused even when forced
    EXPECT_EQ(browsers.asked.size(), 1u);
    browsers.answer(std::nullopt);
    // An answer without a tab must also end the request, or later samples would be refused as
    // still in flight.
    EXPECT_FALSE(agents->sampling());
    clock.advance(10);
    agents->sample(false);
    clock.advance(4); // 14 s after the start: still not more than 14
    agents->sample(false);
    EXPECT_EQ(browsers.asked.size(), 1u);
    // Now 14.01 s have passed since the first request, just over the limit, so an unforced sample
    // goes out.
    clock.advance(0.01);
    agents->sample(false);
    EXPECT_EQ(browsers.asked.size(), 2u);
    browsers.answer(std::nullopt);
    agents->sample(true); // forced: the gap does not count
    EXPECT_EQ(browsers.asked.size(), 3u);
    browsers.answer(std::nullopt);
    front = "org.gnome.TextEditor"; // not a browser: nothing is asked
    agents->sample(true);
    EXPECT_EQ(browsers.asked.size(), 3u);
}

TEST_F(AgentsTest, StoresANewConversationOnceAndReplacesItOnANewTitle) {
    int changes = 0;
    // The connection ends with this instance, so the rebuild at the end of the test adds nothing
    // to the count.
    QObject::connect(agents.get(), &Agents::lastChanged, [&] { ++changes; });
    see("https://claude.ai/chat/1234-abcd", "Trip - Claude");
    ASSERT_TRUE(agents->last().contains("claude"));
    // The service's name is cut from the end of the title: "Trip - Claude" is kept as "Trip".
    EXPECT_EQ(agents->last().at("claude").title, "Trip");
    EXPECT_EQ(agents->last().at("claude").browser, "org.mozilla.firefox");
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(changes, 1);
    const auto firstAt = agents->last().at("claude").at;
    // Moves the time on so that a needless rewrite would show: storing the same chat again would
    // change its time as well as the write count.
    clock.advance(20);
    see("https://claude.ai/chat/1234-abcd", "Trip - Claude");
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(agents->last().at("claude").at, firstAt);
    see("https://claude.ai/chat/1234-abcd", "Trip to Rome - Claude");
    EXPECT_EQ(agents->last().at("claude").title, "Trip to Rome");
    EXPECT_EQ(store.writes, 2);
    see("https://claude.ai/new", "Claude"); // the start page is no conversation
    // The path looks like a chat's, but the host belongs to none of the services, so nothing is
    // stored.
    see("https://example.com/chat/123456", "x");
    EXPECT_EQ(store.writes, 2);
    // A new instance reads what was stored.
    make();
    EXPECT_EQ(agents->last().at("claude").title, "Trip to Rome");
}

TEST_F(AgentsTest, AnUnreadableStoredMapStartsEmpty) {
    // The first entry is complete and the second lacks its time. One bad entry discards the whole
    // map, the good entry included.
    store.setData(AgentRules::storeKey,
                  R"({"claude":{"url":"https://claude.ai/chat/abcdef","title":"t","browser":"b","at":1},)"
                  R"("chatgpt":{"url":"https://chatgpt.com/c/abcdef","title":"t","browser":"b"}})");
    make();
    EXPECT_TRUE(agents->last().empty());
    // A boolean does not count as a time, even though true could be read as 1.
    store.setData(AgentRules::storeKey, R"({"claude":{"url":"u","title":"t","browser":"b","at":true}})");
    make();
    EXPECT_TRUE(agents->last().empty());
}

TEST_F(AgentsTest, AskPutsThePromptIntoTheAddressOrOnTheClipboard) {
    // 1500 characters is the longest prompt tried in the address; with 1501 the bare start page
    // opens and the text goes to the clipboard.
    agents->ask("claude", std::string(1500, 'a'));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), "https://claude.ai/new?q=" + std::string(1500, 'a'));
    EXPECT_EQ(board.writes(), 0);

    const std::string over(1501, 'a');
    agents->ask("claude", over);
    EXPECT_EQ(opened.back(), "https://claude.ai/new");
    EXPECT_EQ(board.text(), over);
    // The recorded change number equals the pasteboard's current one, which marks this write as
    // the app's own and not as something the user copied.
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(shownTitle(), "Opening Claude");
    EXPECT_EQ(hub().alert()->detail, "Your text is on the clipboard. Press ⌘V.");
    EXPECT_EQ(hub().alert()->symbol, "doc.on.clipboard");

    // Even a short text takes the clipboard route for this service, so length is not the only
    // thing that decides.
    agents->ask("gemini", "short");
    EXPECT_EQ(opened.back(), "https://gemini.google.com/app");
    EXPECT_EQ(board.text(), "short");

    // An empty prompt must leave the clipboard alone for each service, or the user's copied
    // content would be lost for nothing.
    const int writes = board.writes();
    for (const Agent& a : Agent::all()) {
        agents->ask(a, "");
        EXPECT_EQ(opened.back(), a.home);
    }
    EXPECT_EQ(board.writes(), writes);
}

TEST_F(AgentsTest, ResumeFocusesTheTabThenReopensItThenTheAppThenTheStartPage) {
    // no last chat, no app: the start page in the default browser
    agents->resume("chatgpt");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://chatgpt.com/"}));
    // the desktop app
    apps = {"com.openai.chat"};
    agents->resume("chatgpt");
    EXPECT_EQ(launched, (std::vector<std::string>{"com.openai.chat"}));
    // the last chat: its tab is brought forward
    see("https://chatgpt.com/c/abcdef-12", "Plans | ChatGPT");
    // The desktop app is still installed here, so this shows that a stored chat comes before the
    // app.
    agents->resume("chatgpt");
    ASSERT_EQ(focusAsked, (std::vector<std::string>{"org.mozilla.firefox https://chatgpt.com/c/abcdef-12"}));
    std::exchange(focusDone, nullptr)(true);
    // Both counts stem from the two earlier steps; a focused tab ends the matter without launching
    // or opening anything more.
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(opened.size(), 1u);
    // the tab is gone: the address opens in the browser it was seen in
    agents->resume("chatgpt");
    std::exchange(focusDone, nullptr)(false);
    EXPECT_EQ(launched.back(), "org.mozilla.firefox https://chatgpt.com/c/abcdef-12");
    // that browser is no longer known: the default browser
    browsers.known.clear();
    // The launcher double takes just installed apps and known browsers. With that set emptied, the
    // stored browser cannot receive the address and the opener gets it.
    agents->resume("chatgpt");
    std::exchange(focusDone, nullptr)(false);
    EXPECT_EQ(opened.back(), "https://chatgpt.com/c/abcdef-12");
}

TEST_F(AgentsTest, AStoredAddressThatIsNoWebAddressIsNeverOpened) {
    store.setData(
        AgentRules::storeKey,
        R"({"claude":{"url":"file:///etc/passwd","title":"t","browser":"org.mozilla.firefox","at":1}})");
    make();
    // The entry has the right shape and is loaded as it is; its address is judged when it is about
    // to be used.
    ASSERT_TRUE(agents->last().contains("claude"));
    agents->resume("claude");
    EXPECT_TRUE(focusAsked.empty());
    EXPECT_EQ(opened, (std::vector<std::string>{"https://claude.ai/new"}));
    // Tried without and with a browser, so both routes out are covered. The single opened address
    // is the start page from the resume above.
    agents->open("javascript:alert(1)", std::nullopt);
    agents->open("file:///etc/passwd", "org.mozilla.firefox");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(launched.empty());
}

TEST_F(AgentsTest, TheSelectionIsCopiedAsTheAppsOwnAndOffered) {
    front = "org.gnome.TextEditor";
    // One character more than the title shows, so the final y must give way to the ellipsis there
    // but still be in the prompt that is opened.
    const std::string selection = std::string(40, 'x') + "y"; // 41 characters
    keys.onSend = [&] { board.simulateCopy({{"text/plain", selection}}); };
    agents->askAboutFront();
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"send cmd+c"}));
    EXPECT_EQ(keys.expectingAtSend, (std::vector<bool>{true}));
    EXPECT_TRUE(Clipboard::expectingOwnChange()); // the watcher skips the copy while it lands
    EXPECT_FALSE(hub().alert());
    // The pasteboard is examined once the wait is over; until then no alert is shown and the
    // announcement stays in force.
    clock.advance(Agents::copyWait);
    EXPECT_FALSE(Clipboard::expectingOwnChange());
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    ASSERT_TRUE(hub().alert());
    EXPECT_EQ(shownTitle(), "Ask about \u201C" + std::string(40, 'x') + "\u2026\u201D");
    EXPECT_EQ(hub().alert()->detail, "Opens a new chat with it filled in.");
    EXPECT_EQ(hub().alert()->symbol, "sparkles");
    EXPECT_EQ(hub().alert()->duration, 8);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Claude", "ChatGPT"}));
    EXPECT_TRUE(hub().alert()->actions.front().primary);
    // The index follows the order of the buttons, so 0 is Claude and 1 is ChatGPT.
    hub().runAlertAction(0);
    EXPECT_EQ(opened.back(), "https://claude.ai/new?q=" + selection);
}

TEST_F(AgentsTest, NothingCopiedOffersTheLastChatsAndUntrustedAsksForAccess) {
    // An empty id is no known browser, so the copy is tried at once. No onSend is set, so the
    // pasteboard does not change and there is no text to offer.
    front = "";
    agents->askAboutFront();
    clock.advance(Agents::copyWait);
    EXPECT_EQ(shownTitle(), "Which AI?");
    EXPECT_EQ(hub().alert()->detail, "Jump back into your last chat.");
    hub().runAlertAction(1);
    EXPECT_EQ(opened.back(), "https://chatgpt.com/"); // resumed: no chat, no app

    trusted = false;
    keys.calls.clear();
    agents->askAboutFront();
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"askForAccess"}));
}

TEST_F(AgentsTest, TheFrontPageIsOfferedUnlessItIsAConversation) {
    agents->askAboutFront();
    browsers.answer(services::BrowserTab{"https://docs.example/guide", "Guide"});
    EXPECT_EQ(shownTitle(), "Ask about Guide");
    EXPECT_TRUE(keys.calls.empty()); // no copy needed for a page
    hub().runAlertAction(1);
    // The prompt holds the title, the address and a blank line for the user's own words. It is
    // encoded so that the line breaks survive in the query.
    EXPECT_EQ(opened.back(),
              "https://chatgpt.com/?q=" +
                  encodePrompt("Help me with this page: Guide\nhttps://docs.example/guide\n\n"));

    // A page that is itself a chat is not offered and the selection is tried instead. The one
    // recorded call also shows that the earlier page sent none.
    agents->askAboutFront();
    browsers.answer(services::BrowserTab{"https://chatgpt.com/c/abcdef-12", "Chat"});
    EXPECT_EQ(keys.calls, (std::vector<std::string>{"send cmd+c"}));

    trusted = false; // a page needs no access
    agents->askAboutFront();
    browsers.answer(services::BrowserTab{"https://docs.example/", ""});
    EXPECT_EQ(shownTitle(), "Ask about This page");
}

TEST_F(AgentsTest, DropsAreTakenAtOnceAndHandedOverOnce) {
    using Kind = services::DropItem::Kind;
    // An empty drop is refused and queues nothing, which running the due work confirms.
    EXPECT_FALSE(agents->dropped({}, "claude"));
    clock.runDue();
    EXPECT_FALSE(hub().alert());

    // two files and a text: both files, nothing else
    EXPECT_TRUE(agents->dropped({{Kind::file, "file:///tmp/a.pdf", {}},
                                 {Kind::text, "note", {}},
                                 {Kind::file, "file:///tmp/b%20c.png", {}}},
                                "claude"));
    EXPECT_EQ(board.writes(), 0); // handed over after the drop returns
    clock.runDue();
    // File addresses become plain paths: the scheme goes and %20 turns into a space. The dropped
    // note is not written along with them.
    EXPECT_EQ(board.filePaths(), (std::vector<std::string>{"/tmp/a.pdf", "/tmp/b c.png"}));
    EXPECT_EQ(Clipboard::ownChange(), board.changeCount());
    EXPECT_EQ(shownTitle(), "2 files ready for Claude");
    EXPECT_EQ(hub().alert()->detail, "Click the message box and press ⌘V to attach.");
    EXPECT_EQ(hub().alert()->symbol, "paperclip");
    EXPECT_EQ(opened.back(), "https://claude.ai/new"); // the service comes forward

    // Clears the first alert so that the next title can only come from the second drop.
    hub().dismissAlert();
    EXPECT_TRUE(agents->dropped({{Kind::file, "file:///tmp/b%20c.png", {}}}, "chatgpt"));
    clock.runDue();
    // A single file is called by its decoded name, where several are counted.
    EXPECT_EQ(shownTitle(), "b c.png ready for ChatGPT");

    // texts: the first becomes the prompt; a link comes as its text
    const std::size_t before = opened.size();
    EXPECT_TRUE(
        agents->dropped({{Kind::text, "first", {}}, {Kind::url, "https://a.example/", {}}}, "chatgpt"));
    clock.runDue();
    // Two items cause one opening: the text came first and is used, and the link after it is left
    // out.
    EXPECT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back(), "https://chatgpt.com/?q=first");

    // nothing loadable: taken, then nothing happens
    const int writes = board.writes();
    EXPECT_TRUE(agents->dropped({{Kind::image, "image/png", "\x89PNG"}}, "claude"));
    clock.runDue();
    EXPECT_EQ(opened.size(), before + 1);
    EXPECT_EQ(board.writes(), writes);
}

} // namespace
