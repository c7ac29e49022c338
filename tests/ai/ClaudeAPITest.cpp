// The Claude Messages API client against stand-in servers on 127.0.0.1: the request it sends,
// each kind of reply, the deadline in virtual time, redirects never followed, and no request at
// all without a key or over a base address that may not carry one.
#include "ai/ClaudeAPI.h"

#include "StandInServer.h"
#include "ai/Brain.h"
#include "base/Defaults.h"
#include "base/Json.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeKeychain.h"
#include "shell/Secrets.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using ai_test::StandInServer;
using testing_support::ScratchDir;

namespace {

// The lengths are given because the second literal starts with a zero byte, where a plain
// conversion would stop and give an empty string. The 19 bytes are no picture that could be
// decoded: a test compares them with what arrives, so the client has to pass the file on byte for
// byte.
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\x01\xfe\xff pixels", 11);

class ClaudeAPITest : public ::testing::Test {
protected:
    // Tests keep their own pointer so that they can change or remove the key between two calls on
    // the same client.
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    base::ManualScheduler scheduler;
    base::MemoryDefaults defaults;
    ScratchDir dir;
    // Must stay below dir, whose path it is built from. Tests point it at another file to change
    // what the next explain() sends.
    std::string image = dir.file("shot.png");

    // Leaves a stored key and a readable picture, so a test that expects no request has to spoil
    // exactly one of the conditions itself.
    void SetUp() override {
        Secrets::useKeychain(keychain);
        keychain->write(Secrets::service, Secrets::anthropic, "sk-test-key");
        testing_support::writeAll(image, png);
    }
    // Secrets is reached through static calls, so a keychain left there would outlast this fixture
    // and leak its key into the next test.
    void TearDown() override { Secrets::useKeychain(nullptr); }

    // Only the base address differs between tests. The client runs on the fixture's scheduler, so
    // its deadline passes only when a test advances that.
    std::unique_ptr<ClaudeAPI> api(const std::string& base) {
        return std::make_unique<ClaudeAPI>(
            ClaudeAPI::Deps{scheduler, defaults, base, "https://keys.example", {}});
    }

    // Runs explain on a worker while this (the network's) thread keeps its event loop going.
    // `meanwhile` runs on this thread between rounds and may move virtual time.
    std::string explain(ClaudeAPI& client, const std::string& prompt = "It's from my Mac.",
                        const std::function<void()>& meanwhile = {}) {
        // The lambda captures by reference. That holds because the loop below doesn't leave before
        // the worker is done, and it reads `image` at the time of the call, so a test may reassign
        // it first.
        auto result = std::async(std::launch::async, [&] { return client.explain(image, prompt); });
        QElapsedTimer guard;
        guard.start();
        bool late = false;
        // Waits at most 1 ms a round. Blocking in get() straight away would stop the event loop
        // that the worker's request depends on.
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            QCoreApplication::processEvents();
            if (meanwhile) meanwhile();
            // Records the failure and goes on waiting, since the worker still uses this frame's
            // variables. `late` is set after the check, so the message isn't repeated on every
            // round.
            if (!late && guard.elapsed() > 30000) ADD_FAILURE() << "explain is still waiting";
            late = late || guard.elapsed() > 30000;
        }
        return result.get();
    }
};

void reply(httplib::Response& res, int status, const std::string& body,
           const char* type = "application/json") {
    res.status = status;
    res.set_content(body, type);
}

} // namespace

// The two text blocks have another kind of block between them. " One." and "Two.\n" are expected
// as "One.\nTwo.": the tool block is skipped, a newline joins the texts and the outer white space
// goes.
TEST_F(ClaudeAPITest, SendsOneRequestOfTheRightShapeAndJoinsTheTextBlocks) {
    StandInServer server([](const httplib::Request&, httplib::Response& res) {
        reply(res, 200,
              R"({"id":"m","content":[{"type":"text","text":" One."},{"type":"tool_use","id":"t"},)"
              R"({"type":"text","text":"Two.\n"}]})");
    });
    // Declared after the server, so it is destroyed first and never outlives the server it talks
    // to.
    auto client = api(server.base());
    EXPECT_EQ(explain(*client, "Question: what?\nline"), "One.\nTwo.");

    const auto seen = server.seen();
    // An ASSERT, because everything below reads seen[0].
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/messages");
    const auto header = [&](const char* name) {
        const auto it = seen[0].headers.find(name);
        return it == seen[0].headers.end() ? std::string("(none)") : it->second;
    };
    EXPECT_EQ(header("x-api-key"), "sk-test-key");
    EXPECT_EQ(header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(header("content-type"), "application/json");

    const auto body = base::json::parse(seen[0].body);
    ASSERT_TRUE(body.has_value()) << seen[0].body;
    // Parsing and dumping again gives the same bytes only if the body had no extra white space:
    // {"a": 1} would come back as {"a":1}.
    EXPECT_EQ(base::json::dump(*body), seen[0].body) << "compact, no pretty printing";
    std::vector<std::string> keys;
    for (const auto& item : body->items())
        keys.push_back(item.key());
    // Comparing whole vectors also fixes the order of the keys and fails on any additional one.
    EXPECT_EQ(keys, (std::vector<std::string>{"model", "max_tokens", "system", "messages"}));
    EXPECT_EQ((*body)["model"], "claude-sonnet-5-5");
    EXPECT_EQ((*body)["max_tokens"], 600);
    EXPECT_EQ((*body)["system"], Brain::instructions);
    const auto& messages = (*body)["messages"];
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["role"], "user");
    const auto& content = messages[0]["content"];
    ASSERT_EQ(content.size(), 2u);
    EXPECT_EQ(content[0]["type"], "image");
    EXPECT_EQ(content[0]["source"]["type"], "base64");
    EXPECT_EQ(content[0]["source"]["media_type"], "image/png");
    // Qt's encoding is the independent reference here: standard alphabet, padded, no line breaks.
    // 19 bytes make 28 characters, the last two of them "=".
    const QByteArray expected = QByteArray::fromStdString(png).toBase64();
    EXPECT_EQ(content[0]["source"]["data"], expected.toStdString());
    EXPECT_EQ(content[1]["type"], "text");
    EXPECT_EQ(content[1]["text"], "Question: what?\nline");
}

// The rows fix an order of precedence. Usable text wins even over status 500; a 401 gives the
// fixed refusal instead of the server's message; another JSON object gives its error message, or
// "no answer" without one; a body that is no JSON object gives noAnswer.
TEST_F(ClaudeAPITest, EachReplyBecomesItsSentence) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* type;
        std::string expected;
    };
    // Valid JSON whose text alone is as long as the cap, so the wrapping around it pushes the body
    // over. Nothing but its size can turn this reply into noAnswer.
    const std::string overCap =
        R"({"content":[{"type":"text","text":")" + std::string(ClaudeAPI::replyCap, 'x') + R"("}]})";
    // In the first row the second block has a number as its text and no type, so it checks that a
    // wrongly typed field is passed over and doesn't break the parsing.
    const Case cases[] = {
        {"no text block, no error", 200, R"({"content":[{"type":"image"},{"text":5}]})", "application/json",
         "Claude couldn't answer: no answer"},
        {"blank text only", 200, R"({"content":[{"type":"text","text":" \n "}]})", "application/json",
         "Claude couldn't answer: no answer"},
        {"refused key", 401,
         R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         "application/json", ClaudeAPI::refused},
        {"overloaded", 529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
         "application/json", "Claude couldn't answer: Overloaded"},
        {"html error page", 502, "<html><body>Bad gateway</body></html>", "text/html", ClaudeAPI::noAnswer},
        {"garbage", 200, "{\"content\":[", "application/json", ClaudeAPI::noAnswer},
        {"json but no object", 200, R"(["text"])", "application/json", ClaudeAPI::noAnswer},
        {"text wins over status", 500, R"({"content":[{"type":"text","text":"Still fine"}]})",
         "application/json", "Still fine"},
        {"over the cap", 200, overCap, "application/json", ClaudeAPI::noAnswer},
    };
    // Each case has a server of its own, so a count of 1 also shows that error statuses such as
    // 529 and 502 are not retried.
    for (const auto& c : cases) {
        StandInServer server(
            [&](const httplib::Request&, httplib::Response& res) { reply(res, c.status, c.body, c.type); });
        auto client = api(server.base());
        EXPECT_EQ(explain(*client), c.expected) << c.name;
        EXPECT_EQ(server.count(), 1u) << c.name;
    }
}

// Pieces of three bytes can't hold a four-byte character, so the key emoji arrives as two bytes
// and two bytes. Decoding each piece by itself would spoil it; the pieces have to be gathered
// first.
TEST_F(ClaudeAPITest, AReplyTrickledInSmallChunksIsReadWhole) {
    const std::string body = R"({"content":[{"type":"text","text":"Piece by piece, é and 🔑 split too."}]})";
    StandInServer server([&](const httplib::Request&, httplib::Response& res) {
        // httplib calls the provider again and again with the number of bytes sent so far, until
        // done() ends the reply. `body` is captured by reference and is declared before the
        // server, so it outlives it.
        res.set_chunked_content_provider("application/json", [&body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // substr shortens the last piece by itself when fewer than three bytes are left.
            const std::string piece = body.substr(offset, 3);
            return sink.write(piece.data(), piece.size());
        });
    });
    auto client = api(server.base());
    EXPECT_EQ(explain(*client), "Piece by piece, é and 🔑 split too.");
}

TEST_F(ClaudeAPITest, NoReplyByTheDeadlineAbortsTheRequestInVirtualTime) {
    // These are declared before the server because its handler thread uses them and they must
    // outlive it.
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    // Atomic, as the handler's thread sets it and the test's thread reads it without taking the
    // lock.
    std::atomic<bool> closedSeen{false};
    StandInServer server([&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
            // Holds the reply back until the client goes away or the test ends.
            std::unique_lock guard(lock);
            // Looks every 5 ms whether the client is still connected, since nothing notifies the
            // condition when a socket closes. Returning false breaks the reply off without
            // completing it.
            while (!released) {
                if (!sink.is_writable()) {
                    closedSeen = true;
                    return false;
                }
                // Gives up the lock while it waits, which is what lets the test take it to set
                // `released`.
                changed.wait_for(guard, std::chrono::milliseconds(5));
            }
            return false;
        });
    });
    auto client = api(server.base());
    double advanced = 0;
    const auto result = explain(*client, "prompt", [&] {
        // Time stands still until the request has arrived. Otherwise the deadline could pass
        // before anything was sent, and there would be no open connection to see closed.
        if (server.count() == 0) return;
        // Time moves in two steps, first to 0.01 s short of the deadline and on a later round over
        // it. If explain() came back after the first step, `advanced` would stay short and the
        // comparison below would fail.
        if (advanced == 0) {
            scheduler.advance(ClaudeAPI::deadline - 0.01);
            advanced = ClaudeAPI::deadline - 0.01;
            return;
        }
        if (advanced < ClaudeAPI::deadline) {
            scheduler.advance(0.01);
            // Assigned and not added up, so that the exact comparison below doesn't depend on
            // floating-point rounding.
            advanced = ClaudeAPI::deadline;
        }
    });
    EXPECT_EQ(result, ClaudeAPI::noAnswer);
    EXPECT_EQ(advanced, ClaudeAPI::deadline);
    QElapsedTimer guard;
    guard.start();
    // The event loop has to go on turning after explain() has returned, because closing the
    // connection may still need it. The limit is 10 s of real time.
    while (!closedSeen && guard.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_TRUE(closedSeen) << "the server never saw the connection close";
    {
        // Lets a provider that is still in its loop leave it. Setting the flag under the lock
        // means a handler about to wait can't miss it.
        std::lock_guard g(lock);
        released = true;
    }
    changed.notify_all();
}

// The server would answer "sent" to anything that reached it, and its count runs on through all
// the refused calls, so one check near the end covers them together.
TEST_F(ClaudeAPITest, NothingIsSentWithoutAKeyOrAPictureOrOverABaseThatMayNotCarryOne) {
    StandInServer server([](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, R"({"content":[{"type":"text","text":"sent"}]})");
    });
    const std::string port = std::to_string(server.port());
    // All four name the port of the running server, so a request that slipped out would be
    // counted. They fail for a host name in place of the loopback address, a foreign scheme, a
    // missing scheme and a user name in the address.
    for (const std::string& base : {"http://localhost:" + port, "ftp://127.0.0.1:" + port,
                                    "127.0.0.1:" + port, "http://user:pw@127.0.0.1:" + port}) {
        auto client = api(base);
        EXPECT_EQ(explain(*client), ClaudeAPI::noAnswer) << base;
    }
    auto client = api(server.base());
    const std::string kept = image;
    image = dir.file("missing.png");
    EXPECT_EQ(explain(*client), ClaudeAPI::unreadable);
    image = dir.file("huge.png");
    testing_support::writeAll(image, "");
    // Grows the empty file to one byte over the cap without writing that much data.
    std::filesystem::resize_file(image, ClaudeAPI::pictureCap + 1);
    EXPECT_EQ(explain(*client), ClaudeAPI::unreadable);
    // The readable picture is put back before the key is removed, so the missing key is the only
    // reason left.
    image = kept;
    keychain->remove(Secrets::service, Secrets::anthropic);
    EXPECT_EQ(explain(*client), ClaudeAPI::noKey);
    EXPECT_EQ(server.count(), 0u);
    // The same client with a key does reach the server.
    keychain->write(Secrets::service, Secrets::anthropic, "sk-test-key");
    EXPECT_EQ(explain(*client), "sent");
}

// A line break inside a key would end its header and let the rest pass as another one, as "x-evil:
// 1" would here. A key with a single trailing newline is refused too and not trimmed. The last key
// needs its length, 6, to keep the zero byte in the middle.
TEST_F(ClaudeAPITest, AKeyWithAControlCharacterIsNeverSent) {
    // An answer of "{}" would lead to a different sentence, so `refused` can only come from the
    // client itself.
    StandInServer server([](const httplib::Request&, httplib::Response& res) { reply(res, 200, "{}"); });
    auto client = api(server.base());
    for (const std::string& key :
         {std::string("sk-ant\r\nx-evil: 1"), std::string("sk-ant\n"), std::string("sk\0ant", 6)}) {
        keychain->write(Secrets::service, Secrets::anthropic, key);
        EXPECT_EQ(explain(*client), ClaudeAPI::refused);
    }
    EXPECT_EQ(server.count(), 0u);
}

// Destroys the client while another thread is still waiting inside its explain().
TEST_F(ClaudeAPITest, AClientThatGoesAwayEndsTheWaitAtOnce) {
    std::atomic<bool> release{false};
    StandInServer server([&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&](size_t, httplib::DataSink& sink) {
            while (!release && sink.is_writable())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return false;
        });
    });
    auto client = api(server.base());
    // Called directly and not through the fixture's helper, which would keep this thread busy
    // until the answer came.
    auto result = std::async(std::launch::async, [&] { return client->explain(image, "prompt"); });
    QElapsedTimer guard;
    guard.start();
    // The request must be under way before the client goes, or the test would only cover a wait
    // that had not begun.
    while (server.count() == 0 && guard.elapsed() < 20000)
        QCoreApplication::processEvents();
    ASSERT_EQ(server.count(), 1u);
    // No events are processed on this thread from here on, so the destructor itself has to end the
    // wait; work left to the event loop would never run.
    client.reset();
    // Virtual time never moves here: only the client's going can end the wait.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), ClaudeAPI::noAnswer);
    // Frees a handler that has not noticed the closed connection yet.
    release = true;
}

// Status 307 asks for the same method and body at the new address, so a client that followed it
// would post the picture again and could take the key header along.
TEST_F(ClaudeAPITest, ARedirectIsNeverFollowedAndTheKeyNeverReachesItsTarget) {
    StandInServer target([](const httplib::Request&, httplib::Response& res) {
        reply(res, 200, R"({"content":[{"type":"text","text":"from the target"}]})");
    });
    // Declared after `target`, which its handler uses, so it is destroyed before it.
    StandInServer first([&](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", target.base() + "/v1/messages");
    });
    auto client = api(first.base());
    EXPECT_EQ(explain(*client), ClaudeAPI::noAnswer);
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(target.count(), 0u);
}

TEST_F(ClaudeAPITest, AClosedPortIsNoAnswer) {
    // A port that was free a moment ago and has no listener now.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind() lets the system choose a free one; getsockname() then
    // reads back which. The socket never listens.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(probe);
    auto client = api("http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(explain(*client), ClaudeAPI::noAnswer);
}

// Needs no fixture: allowedBase is a static check on the text alone and opens no connection.
TEST(ClaudeAPIBase, OnlyHttpsOrLoopbackHttpMayCarryTheKey) {
    struct Case {
        const char* base;
        bool allowed;
    } cases[] = {{"https://api.anthropic.com", true},
                 {"https://api.anthropic.com/", true},
                 {"http://127.0.0.1:8080", true},
                 {"http://[::1]:8080", true},
                 {"http://localhost:8080", false},
                 {"http://api.anthropic.com", false},
                 {"http://10.0.0.1", false},
                 {"ftp://127.0.0.1", false},
                 {"", false},
                 {"https://", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeAPI::allowedBase(c.base), c.allowed) << c.base;
}
