// Cloud transcription: the form's bytes, the exchange with stand-in servers on 127.0.0.1, and the
// key prompt's view model and window on a fake keychain.
#include "dictation/Scribe.h"

#include "../ai/StandInServer.h"
#include "base/ManualScheduler.h"
#include "dictation/ScribeKey.h"
#include "platform/fake/FakeKeychain.h"
#include "shell/Secrets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using dictation::Scribe;

namespace {

// Builds one form field the way the request must carry it. The blank line parts the headers from
// the value, and the closing CRLF belongs to this part, so parts can be joined with nothing
// between them.
std::string part(const std::string& b, const std::string& name, const std::string& value) {
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}
// Stops right after the blank line, because the take's bytes follow directly. The CRLF that ends
// this part comes from Scribe::tail.
std::string filePart(const std::string& b) {
    return "--" + b +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"take.caf\"\r\n"
           "Content-Type: audio/x-caf\r\n\r\n";
}
std::string head(const std::string& b, const std::vector<std::string>& terms) {
    return Scribe::head(QByteArray::fromStdString(b), terms).toStdString();
}

// Runs this thread's event loop until ready() holds or ms have passed. Replies are delivered by
// that loop, so sleeping here instead would hold them up. A timeout is not reported: the caller
// has to check the condition again afterwards.
template <typename Ready> void spin(Ready ready, int ms = 20000) {
    QElapsedTimer guard;
    guard.start();
    while (!ready() && guard.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(ScribeBody, PartsInOrderWithOnlyTheUsableTerms) {
    const std::string b = "tulo-B";
    // Sixty characters are refused below and fifty are accepted, so the pair brackets the length
    // limit.
    const std::string sixty(60, 'x');
    const std::string fifty(50, 'y');
    std::string accented;
    // Each turn adds a letter and a combining accent: 3 bytes and 2 code points, but one visible
    // character. The term ends up at 150 bytes and 100 code points, so a limit counted in either
    // would wrongly drop it.
    for (int i = 0; i < 50; ++i)
        accented += "e\u0301";
    // These two fields come first in every case, even with no terms at all.
    const std::string common = part(b, "model_id", "scribe_v2") + part(b, "tag_audio_events", "false");
    struct Case {
        std::vector<std::string> terms;
        std::vector<std::string> sent;
    };
    // Left is what is passed in, right is what must be sent, in the same order. A term with a
    // bracket, brace, angle bracket or backslash is dropped whole, not cleaned: "a[b]" does not
    // turn into "ab".
    const std::vector<Case> cases{
        {{}, {}},
        {{"Jon", "Deck Pro", sixty}, {"Jon", "Deck Pro"}},
        {{"a[b]", "Kept"}, {"Kept"}},
        {{"x<y", "x>y", "{x", "x}", "[x", "x]", "x\\y", "Zoë", fifty}, {"Zoë", fifty}},
        // A character is a grapheme cluster: fifty accented letters still fit.
        {{accented}, {accented}},
    };
    for (const auto& c : cases) {
        std::string expected = common;
        for (const auto& t : c.sent)
            expected += part(b, "keyterms", t);
        // The file part comes after the terms, since the audio has to follow its headers.
        expected += filePart(b);
        EXPECT_EQ(head(b, c.terms), expected) << (c.terms.empty() ? "(none)" : c.terms[0]);
    }
    EXPECT_EQ(Scribe::tail("tulo-B").toStdString(), "\r\n--tulo-B--\r\n");
}

TEST(ScribeBody, OfAHundredTermsTheFirstFiftyAreConsideredAndSkipsAreNotRefilled) {
    std::vector<std::string> terms;
    for (int i = 0; i < 100; ++i)
        terms.push_back("t" + std::to_string(i));
    // Spoils a term inside the first fifty. That leaves 49 to send, and t50 must not move up to
    // fill the gap.
    terms[3] = "bad\\one";
    const std::string body = head("B", terms);
    for (int i = 0; i < 100; ++i) {
        // The line breaks on both sides make the match exact; without them a search for t1 would
        // also find t10.
        const bool sent = body.find("\r\n\r\nt" + std::to_string(i) + "\r\n") != std::string::npos;
        EXPECT_EQ(sent, i < 50 && i != 3) << i;
    }
}

TEST(ScribeBody, EachRequestHasAFreshUpperCaseBoundary) {
    // The prefix is 5 characters and the hex groups with their dashes 36, which gives the 41 that
    // the exchange test expects.
    const QRegularExpression form("^tulo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QByteArray a = Scribe::newBoundary(), b = Scribe::newBoundary();
    EXPECT_TRUE(form.match(QString::fromLatin1(a)).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(ScribeBody, OnlyHttpsOrLoopbackAddresses) {
    // The whole host has to match, not its beginning: 127.0.0.1.example.com starts like loopback
    // but is a name in another domain. A user and password in the address rule it out even over
    // https.
    for (const auto& [base, ok] :
         std::vector<std::pair<std::string, bool>>{{"https://api.elevenlabs.io", true},
                                                   {"http://127.0.0.1:8080", true},
                                                   {"http://[::1]:8080", true},
                                                   {"http://api.elevenlabs.io", false},
                                                   {"http://127.0.0.1.example.com", false},
                                                   {"ftp://127.0.0.1", false},
                                                   {"https://user:pw@api.elevenlabs.io", false},
                                                   {"", false}})
        EXPECT_EQ(Scribe::allowedBase(base), ok) << base;
}

namespace {

// Gives each test a take on disk and a clock that moves when the test advances it. A test calls
// send, then wait, and then looks at the outcome.
class ScribeExchange : public ::testing::Test {
protected:
    base::ManualScheduler scheduler;
    // The process id keeps test processes running at the same time from overwriting each other's
    // take.
    std::string take = "/tmp/tulo-scribe-test-" + std::to_string(::getpid()) + ".caf";
    std::string audio;

    void SetUp() override {
        // 7 shares no factor with 256, so the bytes run through all 256 values before repeating:
        // 0, 7, 14, and at i = 37 the sum 259 wraps to 3. Zeros, CRs and LFs are among them, so
        // treating the audio as text would show.
        for (int i = 0; i < 70000; ++i)
            audio += char(i * 7 % 256); // more than one read's worth
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the test reads it.
        std::ofstream(take, std::ios::binary) << audio;
    }
    void TearDown() override { std::remove(take.c_str()); }

    // The count tells "not answered yet" from "answered with nothing"; answer is empty in both.
    struct Outcome {
        int calls = 0;
        std::optional<std::string> answer;
    };
    std::shared_ptr<Outcome> send(Scribe& scribe, const std::string& key = "sk-test",
                                  const std::vector<std::string>& terms = {"Jon"}) {
        auto out = std::make_shared<Outcome>();
        // The callback holds its own share of the outcome, so a late call still writes to live
        // memory after the test has let go of it.
        scribe.transcribe(take, key, terms, [out](std::optional<std::string> a) {
            ++out->calls;
            out->answer = std::move(a);
        });
        return out;
    }
    // An ASSERT in a helper leaves the helper, not the test, so after a failure here the test's
    // own checks still run.
    void wait(const std::shared_ptr<Outcome>& out) {
        spin([&] { return out->calls > 0; });
        ASSERT_EQ(out->calls, 1);
        // Exactly once: nothing more arrives later.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(out->calls, 1);
    }
};

} // namespace

namespace {

// The stand-in HTTP server parses a form into its parts; this one keeps the request's bytes as
// they came, on the test's own event loop.
class RawServer : public QTcpServer {
public:
    RawServer() {
        // With no port given the system picks a free one, which base() then reports.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            // A request of this size can arrive in several pieces, so each call adds to raw and
            // looks again from the start. raw is not cleared between connections, so use one
            // server for one request.
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                raw += s->readAll().toStdString();
                const auto end = raw.find("\r\n\r\n");
                if (end == std::string::npos) return;
                // Keeps the CRLF of the last header, so header() finds an end for that one too.
                head = raw.substr(0, end + 2);
                const auto at = head.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". Without that header the body counts as
                // empty.
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
                // The 4 covers the blank line's CRLFCRLF. With end at 200 and a length of 70500,
                // the reply waits until 70704 bytes are in.
                if (raw.size() < end + 4 + length) return;
                // Not cut to the announced length, so surplus bytes would show when the test
                // compares the two.
                body = raw.substr(end + 4);
                // The text is padded on both sides to show that the answer comes back trimmed.
                const std::string reply = "{\"text\": \"  Hello there.\\n \", \"words\": []}";
                s->write(QByteArray::fromStdString("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                   "Connection: close\r\nContent-Length: " +
                                                   std::to_string(reply.size()) + "\r\n\r\n" + reply));
                // Closes once the pending reply has been written out, so the client still gets all
                // of it.
                s->disconnectFromHost();
            });
        });
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(serverPort()); }
    std::string header(const std::string& name) const {
        // Starting at the line break keeps a name from matching the tail of a longer one. The
        // name's case has to match too.
        const auto at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return "(none)";
        const auto from = at + 4 + name.size();
        return head.substr(from, head.find("\r\n", from) - from);
    }
    std::string raw, head, body;
};

} // namespace

TEST_F(ScribeExchange, SendsTheKeyTheFormAndTheTakeExactly) {
    RawServer server;
    Scribe scribe(scheduler, server.base());
    auto out = send(scribe, "sk-test", {"Jon", "Deck Pro"});
    wait(out);
    EXPECT_EQ(out->answer, "Hello there.");
    // Searching backwards from position 0 can match nowhere else, so this means "starts with".
    EXPECT_EQ(server.head.rfind("POST /v1/speech-to-text HTTP/1.1\r\n", 0), 0u) << server.head;
    EXPECT_EQ(server.header("xi-api-key"), "sk-test");
    const std::string type = server.header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    // The boundary is new for each request, so the expected body has to be built from the one that
    // was sent.
    const std::string b = type.substr(prefix.size());
    EXPECT_EQ(b.size(), 41u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 bytes of binary.
    EXPECT_TRUE(server.body == head(b, {"Jon", "Deck Pro"}) + audio + "\r\n--" + b + "--\r\n");
    EXPECT_EQ(server.header("Content-Length"), std::to_string(server.body.size()));
}

TEST_F(ScribeExchange, AnythingButATextInAnObjectOf200GivesNothing) {
    struct Case {
        int status;
        std::string body;
        std::optional<std::string> answer;
    };
    // Text that is blank after trimming is still an answer, the empty string; the other cases give
    // no answer at all.
    const std::vector<Case> cases{
        {200, "{\"text\":\"\\n  \"}", ""},
        {401, "{\"text\":\"no\"}", std::nullopt},
        {500, "{\"text\":\"no\"}", std::nullopt},
        {200, "[{\"text\":\"no\"}]", std::nullopt},
        {200, "not json", std::nullopt},
        {200, "{\"words\":[]}", std::nullopt},
        {200, "{\"text\":42}", std::nullopt},
        {200, "", std::nullopt},
        {200, "{\"text\":\"" + std::string(1100000, 'a') + "\"}", std::nullopt}, // over the cap
    };
    for (const auto& c : cases) {
        ai_test::StandInServer server([&c](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        Scribe scribe(scheduler, server.base());
        auto out = send(scribe);
        wait(out);
        EXPECT_EQ(out->answer, c.answer) << c.status << " " << c.body.substr(0, 30);
    }
}

TEST_F(ScribeExchange, ARedirectIsNotFollowedAndTheKeyStaysHome) {
    // Replies with a valid text, so a followed redirect would show up in the answer as well as in
    // the count.
    ai_test::StandInServer elsewhere([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"text\":\"stolen\"}", "application/json");
    });
    ai_test::StandInServer server([&elsewhere](const httplib::Request&, httplib::Response& res) {
        // 307 asks for the same method and body at the new address, so a client that followed it
        // would repeat the whole request there.
        res.status = 307;
        res.set_header("Location", elsewhere.base() + "/v1/speech-to-text");
    });
    Scribe scribe(scheduler, server.base());
    auto out = send(scribe);
    wait(out);
    EXPECT_EQ(out->answer, std::nullopt);
    EXPECT_EQ(elsewhere.count(), 0u);
}

TEST_F(ScribeExchange, AStallOrTheWholeRequestsDeadlineGivesNothing) {
    // Atomic because the handler reads it while the test's thread sets it.
    std::atomic<bool> release{false};
    ai_test::StandInServer server([&release](const httplib::Request&, httplib::Response& res) {
        // Holds the reply for up to 5 seconds, 500 waits of 10 ms, far beyond the 200 ms timeout
        // below. The flag ends the wait early so the server need not sit it out when the test is
        // done.
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("{\"text\":\"late\"}", "application/json");
    });
    {
        Scribe scribe(scheduler, server.base());
        scribe.setTransferTimeoutForTesting(200);
        auto out = send(scribe);
        wait(out);
        EXPECT_EQ(out->answer, std::nullopt);
    }
    {
        Scribe scribe(scheduler, server.base());
        auto out = send(scribe);
        // The first block's request was number one. Waiting for the second puts the deadline in
        // the middle of an exchange, not before it starts.
        spin([&] { return server.count() == 2; });
        EXPECT_EQ(out->calls, 0);
        scheduler.advance(Scribe::deadline);
        wait(out);
        EXPECT_EQ(out->answer, std::nullopt);
    }
    release = true;
}

TEST_F(ScribeExchange, NothingIsSentWithoutATakeAKeyOrASafeAddress) {
    ai_test::StandInServer server([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"text\":\"x\"}", "application/json");
    });
    struct Case {
        std::string base, key, take;
    };
    // Over 100 MB (about 50 minutes): sparse, so it costs no disk.
    const std::string huge = take + ".huge";
    { std::ofstream(huge, std::ios::binary) << ""; }
    // Extends the empty file to one byte over the limit.
    ASSERT_EQ(::truncate(huge.c_str(), Scribe::takeLimit + 1), 0);
    // Each case spoils one thing and leaves the rest good, so the refusal can be put down to that
    // one. The last host merely begins with "localhost".
    const std::vector<Case> cases{
        {server.base(), "sk-test", "/nonexistent/tulo-take.caf"},
        {server.base(), "sk-test", huge},
        {server.base(), "", take},
        {server.base(), "sk-\ntest", take},
        {"http://localhost.example:" + std::to_string(server.port()), "sk-test", take},
    };
    for (const auto& c : cases) {
        Scribe scribe(scheduler, c.base);
        int calls = 0;
        // Starts with a value, so an empty answer must have come from the callback.
        std::optional<std::string> answer = "unset";
        scribe.transcribe(c.take, c.key, {}, [&](std::optional<std::string> a) {
            ++calls;
            answer = a;
        });
        EXPECT_EQ(calls, 1) << c.base << " " << c.take; // before transcribe returned
        EXPECT_EQ(answer, std::nullopt);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(server.count(), 0u);
    std::remove(huge.c_str());
}

// ---- the key prompt ----

namespace {

// Keeps the event loop going while the work finishes. If time runs out the failure is recorded,
// but result() then blocks until there is a result.
template <typename T> T await(QFuture<T> future) {
    spin([&] { return future.isFinished(); });
    EXPECT_TRUE(future.isFinished());
    return future.result();
}

class ScribeKeyTest : public ::testing::Test {
protected:
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    // Empty means the switch was not touched, which differs from being turned off.
    std::optional<bool> cloud;
    std::vector<std::string> said;
    // Declared after the members its callbacks write to, so it is destroyed before them.
    dictation::ScribeKeyModel model{[this](bool on) { cloud = on; },
                                    [this](const std::string& t, const std::string& d, const std::string& s) {
                                        said.push_back(t + "|" + d + "|" + s);
                                    }};
    // The keychain is set for the whole process, so TearDown has to take this fake out again
    // before other tests run.
    void SetUp() override { Secrets::useKeychain(keychain); }
    void TearDown() override { Secrets::useKeychain(nullptr); }
    std::optional<std::string> stored() const {
        return keychain->read(Secrets::service, Secrets::elevenlabs);
    }
};

} // namespace

TEST_F(ScribeKeyTest, WhatSaveDoesWithTheField) {
    struct Case {
        std::string field;
        bool hadKey;
        bool writesFail;
        std::optional<std::string> stored;
        std::optional<bool> cloud;
        std::string said;
    };
    const std::string on = "Sharper dictation is on|Hold Fn and try it.|waveform";
    const std::string refused =
        "Couldn't save the key|The keychain didn't take it.|exclamationmark.triangle.fill";
    // Spaces and line breaks around a key are trimmed; inside it they are refused. A field left
    // blank removes the stored key and turns cloud dictation off.
    const std::vector<Case> cases{
        {"  sk-new \n", true, false, "sk-new", true, on},
        {"   \t ", true, false, std::nullopt, false, "On-device dictation||waveform"},
        {"", false, false, std::nullopt, false, "On-device dictation||waveform"},
        // The dots left as they were keep the stored key.
        {dictation::ScribeKeyModel::dots, true, false, "sk-old", true, on},
        // The keychain refusing the key changes nothing.
        {"sk-new", true, true, "sk-old", std::nullopt, refused},
        // A key with a control character inside is never stored.
        {"sk-\nnew", true, false, "sk-old", std::nullopt,
         "Couldn't save the key|It has a line break or another hidden character in it.|"
         "exclamationmark.triangle.fill"},
        {"sk-\x7fnew", true, false, "sk-old", std::nullopt,
         "Couldn't save the key|It has a line break or another hidden character in it.|"
         "exclamationmark.triangle.fill"},
    };
    for (const auto& c : cases) {
        // The old key can be put in place only while writes work, so the case's own setting comes
        // after it.
        keychain->setWritesFail(false);
        keychain->write(Secrets::service, Secrets::elevenlabs, "sk-old");
        keychain->setWritesFail(c.writesFail);
        cloud.reset();
        said.clear();
        await(model.save(c.field, c.hadKey));
        EXPECT_EQ(stored(), c.stored) << c.field;
        EXPECT_EQ(cloud, c.cloud) << c.field;
        // Stops here if nothing was said, since said[0] below needs an entry.
        ASSERT_EQ(said.size(), 1u) << c.field;
        EXPECT_EQ(said[0], c.said) << c.field;
    }
}

TEST_F(ScribeKeyTest, TheWindowNeverHoldsTheKey) {
    keychain->write(Secrets::service, Secrets::elevenlabs, "sk-secret");
    dictation::ScribeKeyPrompt prompt(
        [this](bool on) { cloud = on; },
        [this](const std::string& t, const std::string&, const std::string&) { said.push_back(t); });
    prompt.open();
    spin([&] { return prompt.dialog() != nullptr; });
    auto* dialog = prompt.dialog();
    ASSERT_NE(dialog, nullptr);
    QLineEdit* field = dialog->field();
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(field->dragEnabled());
    EXPECT_EQ(field->size(), QSize(300, 24));
    // The field is filled with fixed dots, so neither its text nor its length tells anything about
    // the stored key.
    EXPECT_EQ(field->text().toStdString(), dictation::ScribeKeyModel::dots);
    EXPECT_EQ(field->text().indexOf(QLatin1String("sk-secret")), -1);

    // Typing over the dots keeps only what was typed.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    // sendEvent returns after the field has handled the key press, so its text can be checked at
    // once.
    QCoreApplication::sendEvent(field, &press);
    EXPECT_EQ(field->text(), QStringLiteral("z"));
    dialog->saveButton()->click();
    // The message is the signal that saving is over: the key and the switch checked below must
    // both be settled by then.
    spin([&] { return !said.empty(); });
    EXPECT_EQ(stored(), "z");
    EXPECT_EQ(cloud, true);
}
