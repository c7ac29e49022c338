/*
 * Runs the crew client against a scripted server and checks its prompts, requests, alerts and
 * boards, then how often the defaults file is rewritten while work is counted. The fixture builds
 * the client on first use, so a test sets its options before touching it. Prompts are answered at
 * once from a queue, while replies arrive only as the event loop runs, so checks on them have to
 * wait. A sync posts the user's own report, reads the boards and hands old and new ones to the
 * visits fake; the tests take that notice as the end of a sync.
 */
#include "crew/Crew.h"

#include "base/Defaults.h"
#include "island/HubFixture.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeKeychain.h"
#include "shell/Secrets.h"
#include "support/CrewServer.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using crew_test::CrewServer;
using crew_test::Fault;
using crew_test::Route;
using testing_support::waitFor;

// Both queries follow one flag, so this fake is either idle or on a break and cannot stand for a
// running work session. The tick test uses it to show that seconds spent on a break are not
// counted.
struct BreakFocus final : services::Focus {
    bool onBreak = false;
    bool running() const override { return onBreak; }
    bool isBreak() const override { return onBreak; }
    void start(int, bool) override {}
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

// Keeps its own copy of both board lists for each notice, so a test can look at them after the
// client has moved on. The number of notices also serves as the count of finished syncs.
struct RecordingVisits final : services::Visits {
    struct Notice {
        std::vector<services::CrewBoard> old, now;
        std::string me;
    };
    std::vector<Notice> notices;
    void victoryLap(int) override {}
    void notice(const std::vector<services::CrewBoard>& old, const std::vector<services::CrewBoard>& now,
                const std::string& me) override {
        notices.push_back({old, now, me});
    }
};

// A friend's report as the server keeps it.
std::string friendReport(const std::string& id, const std::string& name, int today, const std::string& day) {
    // Only today and day vary in the numbers; week stays 90 and streak 3. The id, name and day go
    // in unescaped, so a quote or backslash in them would break the JSON.
    return R"({"id":")" + id + R"(","name":")" + name + R"(","avatar":"miso","buddy":"Pip","today":)" +
           std::to_string(today) + R"(,"week":90,"streak":3,"day":")" + day +
           R"(","focusAt":0,"focusMin":0,"seen":1})";
}

// The client's callbacks capture the fixture and use its members, so the client must not outlive
// them. That is why crewPtr is declared last and is also reset first in TearDown. Resetting it
// inside a test makes the next crew() call build a new client over the same defaults, keychain and
// server.
class CrewClient : public testing_support::HubFixture {
protected:
    std::shared_ptr<platform::FakeKeychain> keychain = std::make_shared<platform::FakeKeychain>();
    platform::FakeIdleTime idle;
    BreakFocus focus;
    RecordingVisits visits;
    std::unique_ptr<CrewServer> server = std::make_unique<CrewServer>();
    std::vector<Prompt::Request> asked;
    // Taken from the front, one for each prompt; a prompt that finds the queue empty is cancelled
    // too.
    std::deque<std::optional<std::string>> answers; // none: Cancel
    std::vector<std::string> copied;
    std::optional<std::string> feed;
    std::optional<std::string> apiOverride;
    int timeoutMs = 15000;
    std::unique_ptr<crew::Crew> crewPtr;

    void SetUp() override {
        HubFixture::SetUp();
        // The keychain is set for Secrets as a whole, not passed to the client, so it has to be in
        // place before a client asks for its token and be taken out again in TearDown.
        Secrets::useKeychain(keychain);
        // 2026-03-10 12:00 UTC.
        clock.setWall(base::WallTime(std::chrono::seconds(1773144000)));
        apiOverride = server->base();
    }
    void TearDown() override {
        // The client goes first, while the fake keychain is still installed and the members it
        // refers to are still alive.
        crewPtr.reset();
        Secrets::useKeychain(nullptr);
    }

    crew::Crew& crew() {
        // Built late so that a test can still change apiOverride, timeoutMs or the stored
        // defaults. The feed is different: it is asked for through a callback, so a change to it
        // reaches a client that already exists.
        if (!crewPtr) {
            crewPtr = std::make_unique<crew::Crew>(crew::Crew::Deps{
                clock, defaults, hub(), idle, focus, fakes.buddy, visits, [this] { return feed; },
                apiOverride,
                [this](Prompt::Request r, Prompt::Done done) {
                    asked.push_back(r);
                    std::optional<std::string> a;
                    // The answer must leave the queue before done runs. In create(), done for the
                    // name opens the crew prompt from inside this call, and that prompt has to
                    // find "Owls" or the like at the front, not the name again.
                    if (!answers.empty()) {
                        a = answers.front();
                        answers.pop_front();
                    }
                    done(a ? std::optional<Prompt::Answer>(Prompt::Answer{0, *a}) : std::nullopt);
                    return true;
                },
                [this](const std::string& text) { copied.push_back(text); }, "UTC", timeoutMs});
        }
        return *crewPtr;
    }

    void named() { defaults.setText(crew::Crew::nameKey, "Ana"); }
    // "(none)" tells a missing alert from one whose text is empty; the refused join codes expect a
    // detail of "".
    std::string title() { return hub().alert() ? hub().alert()->title : std::string("(none)"); }
    std::string detail() { return hub().alert() ? hub().alert()->detail : std::string("(none)"); }
    void clearAlerts() {
        // Dismissing one alert may bring up another, so this goes on until none is showing.
        while (hub().alert())
            hub().dismissAlert();
    }
    // Runs the event loop until the server has answered `n` requests in all and their replies are in.
    bool requests(std::size_t n) {
        return waitFor([&] { return server->count() >= n; });
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& r : server->seen())
            out.push_back(r.method + " " + r.path);
        return out;
    }
    // A sync, and its end.
    bool syncAndWait() {
        // Counted before the sync starts, so that notices from earlier syncs do not end the wait.
        // A sync that is overtaken by a newer one sends no notice, so this suits syncs that run
        // alone.
        const std::size_t before = visits.notices.size();
        crew().sync();
        return waitFor([&] { return visits.notices.size() > before; });
    }
    void settle() { // a moment for replies still on their way; the checks wait for outcomes, not for this
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

TEST_F(CrewClient, CreateAsksForTheNameThenTheCrewAndSyncsItsBoard) {
    answers = {"Ana Lopez", "Night owls"};
    crew().create();
    // Both prompts have already been answered when create() returns, because the fake prompt calls
    // back at once. The size is asserted first since the lines below index into the list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "What should friends call you?");
    EXPECT_EQ(asked[0].info, "Shown on the leaderboard next to Miso.");
    EXPECT_EQ(asked[0].placeholder, "Your name");
    EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(asked[0].fieldWidth, 260);
    EXPECT_EQ(asked[1].title, "Name your crew");
    EXPECT_EQ(asked[1].placeholder, "Night owls");
    // The create request is still open here: its reply can only be handled once waitFor runs the
    // event loop.
    EXPECT_TRUE(crew().busy());

    ASSERT_TRUE(waitFor([&] { return !crew().boards().empty(); }));
    EXPECT_FALSE(crew().busy());
    const std::string code = crew().codes().at(0);
    EXPECT_EQ(title(), "Crew made: " + code);
    EXPECT_EQ(detail(), "Invite copied. Send it to your friends.");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], "Join my Tulo crew! Code: " + code + "\n(Tulo menu bar > Crew > Join a crew…)");
    EXPECT_EQ(server->title(code), "Night owls");

    // "me" after the create, then the board; the user is on it under the id's first 8 characters.
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"POST /api/crew/create", "POST /api/me", "GET /api/crew/" + code}));
    const services::CrewBoard board = crew().boards().at(0);
    ASSERT_EQ(board.members.size(), 1u);
    // Boards show members under a short id, the first 8 of the 36 characters checked in the next
    // test. The visits fake gets the same short form, so it can be matched against the members of
    // a board.
    EXPECT_EQ(board.members[0].id, crew().myID().substr(0, 8));
    EXPECT_EQ(board.members[0].name, "Ana Lopez");
    ASSERT_EQ(visits.notices.size(), 1u);
    EXPECT_EQ(visits.notices[0].me, crew().myID().substr(0, 8));
    EXPECT_TRUE(visits.notices[0].old.empty());
}

TEST_F(CrewClient, EveryPostCarriesOneTokenInItsBodyOnly) {
    named();
    server->addCrew("K7QM2P", "Owls", {friendReport("FRIEND01", "Bo", 10, "2026-03-10")});
    crew().join(std::string("K7QM2P"));
    ASSERT_TRUE(waitFor([&] { return crew().hasBoards(); }));
    answers = {"Second"};
    crew().create();
    ASSERT_TRUE(waitFor([&] { return crew().boards().size() == 2; }));
    crew().leave("K7QM2P");
    // The leave is the last request of this test, so once it is at the end of the list the earlier
    // posts have been recorded as well.
    ASSERT_TRUE(waitFor([&] { return paths().back() == "POST /api/crew/leave"; }));

    const std::string id = crew().myID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, QString::fromStdString(id).toUpper().toStdString());
    std::set<std::string> tokens;
    int posts = 0;
    for (const auto& r : server->seen()) {
        EXPECT_EQ(r.headers.count("authorization"), 0u) << r.path;
        if (r.method != "POST") continue;
        ++posts;
        const auto ct = r.headers.find("content-type");
        ASSERT_NE(ct, r.headers.end());
        EXPECT_EQ(ct->second, "application/json");
        const auto body = base::json::parse(r.body);
        ASSERT_TRUE(body) << r.body;
        EXPECT_EQ(base::json::textAt(*body, "id"), id);
        const auto token = base::json::textAt(*body, "token");
        ASSERT_TRUE(token);
        EXPECT_EQ(token->size(), 72u);
        tokens.insert(*token);
    }
    // Five at least: join and the report that follows it, create and its report, then leave. Board
    // reads are GETs and carry no body to check.
    EXPECT_GE(posts, 5);
    ASSERT_EQ(tokens.size(), 1u);
    // The token must not turn up in the path of a GET either. The assert above makes sure there is
    // one to search for.
    for (const auto& r : server->seen())
        EXPECT_EQ(r.path.find(*tokens.begin()), std::string::npos);
    // The token is the keychain's.
    EXPECT_EQ(keychain->entries().at({Secrets::service, Secrets::crewToken}), *tokens.begin());
}

// With no stored copy to read back, the client has to hold on to the token it made. A fresh one
// for each request would no longer match the one the server bound to this install, and the later
// reports would be turned down.
TEST_F(CrewClient, AKeychainThatKeepsNothingStillSendsOneTokenAndTriesToStoreItAgain) {
    keychain->setWritesFail(true);
    named();
    server->addCrew("K7QM2P", "Owls", {});
    crew().join(std::string("K7QM2P"));
    ASSERT_TRUE(waitFor([&] { return crew().hasBoards(); }));
    crew().sync();
    // Five requests in all: join, report and board for the join, then report and board for the
    // second sync.
    ASSERT_TRUE(requests(5));
    std::set<std::string> tokens;
    for (const auto& r : server->seen())
        if (r.method == "POST") tokens.insert(*base::json::textAt(*base::json::parse(r.body), "token"));
    EXPECT_EQ(tokens.size(), 1u);
    int writes = 0;
    for (const std::string& call : keychain->calls())
        writes += call == "write crew-token";
    // At least two writes means a failed one is not the last: the client tries again on a later
    // use instead of giving up.
    EXPECT_GE(writes, 2);
    // The server, which binds the first token to the install, took every report.
    ASSERT_TRUE(waitFor([&] { return visits.notices.size() == 2; }));
    EXPECT_EQ(crew().boards().at(0).members.size(), 1u);
}

TEST_F(CrewClient, JoinCleansTheCodeAndWelcomes) {
    named();
    server->addCrew("K7QM2P", "Night\nowls", {friendReport("FRIEND01", "Bo", 10, "2026-03-10")});
    // The dash and the space are dropped and the letters raised, so "k7-qm 2p" becomes K7QM2P
    // before it is sent. The line break in the crew's title likewise comes out as a space in the
    // alert and in the menu.
    crew().join(std::string("k7-qm 2p"));
    ASSERT_TRUE(waitFor([&] { return crew().hasBoards(); }));
    EXPECT_EQ(title(), "You joined Night owls");
    EXPECT_EQ(detail(), "You're on the leaderboard now.");
    EXPECT_EQ(crew().codes(), (std::vector<std::string>{"K7QM2P"}));
    const auto join = base::json::parse(server->seen().at(0).body);
    EXPECT_EQ(base::json::textAt(*join, "code"), "K7QM2P");
    EXPECT_EQ(crew().boards()[0].members.size(), 2u);
    EXPECT_EQ(crew().boardTitle("K7QM2P"), "Night owls"); // the menu's row

    // Joining again asks the server again and keeps one entry.
    clearAlerts();
    crew().join(std::string("K7QM2P"));
    ASSERT_TRUE(waitFor([&] { return title() == "You joined Night owls"; }));
    EXPECT_EQ(crew().codes(), (std::vector<std::string>{"K7QM2P"}));
    // Lets the sync of the second join end. Its requests would otherwise raise the server's count
    // during the checks below, which expect it to stand still.
    ASSERT_TRUE(waitFor([&] { return visits.notices.size() == 2; }));

    // A code of the wrong length or form is refused here, without a request.
    for (const char* bad : {"K7QM2", "K7QM2PX", "ÄBC123"}) {
        clearAlerts();
        const std::size_t before = server->count();
        crew().join(std::string(bad));
        EXPECT_EQ(title(), "Crew codes have 6 letters") << bad;
        EXPECT_EQ(detail(), "");
        settle();
        EXPECT_EQ(server->count(), before) << bad;
    }

    // Without a code the user is asked for one.
    clearAlerts();
    answers = {std::nullopt};
    crew().join(std::nullopt);
    EXPECT_EQ(asked.back().title, "Join a crew");
    EXPECT_EQ(asked.back().placeholder, "K7QM2P");
}

TEST_F(CrewClient, CancellingTheNameEndsQuietlyAndWithoutASiteNothingIsSent) {
    answers = {std::nullopt};
    crew().create();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_FALSE(hub().alert());

    named();
    // Plain http carries the token only to a loopback server.
    apiOverride = "http://me.example/api";
    // The override is handed over when the client is built, so a new client is needed for the
    // changed value to count.
    crewPtr.reset();
    EXPECT_FALSE(crew().api());
    apiOverride.reset();
    feed = "http://127.0.0.1:9/releases/feed.json"; // a loopback feed alone is not enough
    crewPtr.reset();
    EXPECT_FALSE(crew().api());
    feed = "https://me.example/releases/feed.json";
    EXPECT_EQ(crew().api(), "https://me.example/releases/api");
    feed = "http://me.example/releases/feed.json";
    crewPtr.reset();
    crew().create();
    EXPECT_EQ(title(), "Crews need your Tulo site");
    EXPECT_EQ(detail(), "Set its address in tulo/site/site-url.txt and publish.");
    clearAlerts();
    crew().join(std::string("K7QM2P"));
    EXPECT_EQ(title(), "Crews need your Tulo site");
    // Without a site the leave cannot be sent, so the code stays in the list and the user remains
    // in the crew.
    defaults.setTexts(crew::Crew::codesKey, {"K7QM2P"});
    crew().leave("K7QM2P");
    crew().sync();
    EXPECT_EQ(crew().codes(), (std::vector<std::string>{"K7QM2P"}));
    settle();
    EXPECT_EQ(server->count(), 0u);
    // The invitation still names the site.
    crew().copyInvite("K7QM2P");
    EXPECT_EQ(copied.back(),
              "Join my Tulo crew! Code: K7QM2P\nGet Tulo: http://me.example/releases/\n(Tulo menu bar > "
              "Crew > Join a crew…)");
}

// One scripted reply to create. The detail is compared only where made is false, so successful
// cases leave it empty.
struct CreateCase {
    const char* name;
    Fault fault;
    bool made;
    std::string detail;
};

TEST_F(CrewClient, CreateRepliesJudgedByTheirBody) {
    // Shown when the reply holds neither a usable code nor an error text of its own. A reply with
    // an error text shows that text instead.
    const std::string fixed =
        "Check your connection, and that your site was published with ./build.sh publish.";
    // The body decides, not the status: a 500 with a valid code still makes the crew, and a 200
    // with only an error does not.
    const CreateCase cases[] = {
        {"500 with only code", Fault::errorWithCode, true, ""},
        {"201", Fault::status201, true, ""},
        {"200 with only error", Fault::onlyError, false, "The crew is full."},
        {"403 with error", Fault::refused, false, "Not allowed."},
        {"code null", Fault::nullCode, false, fixed},
        {"a code that is no crew code", Fault::badCode, false, fixed},
        {"ok a string", Fault::okString, false, fixed},
        {"html", Fault::html, false, fixed},
        {"empty", Fault::empty, false, fixed},
        {"an array", Fault::array, false, fixed},
        {"204", Fault::status204, false, fixed},
        {"302", Fault::redirect302, false, fixed},
        {"closed socket", Fault::closedSocket, false, fixed},
        {"2 MB", Fault::huge, false, fixed},
        {"slow", Fault::slow, false, fixed},
    };
    // Well below the 1200 ms the slow reply takes, so that case ends by timeout. It has to be set
    // before the first crew() call, which passes it on.
    timeoutMs = 300;
    server->slowFor = std::chrono::milliseconds(1200);
    named();
    for (const CreateCase& c : cases) {
        clearAlerts();
        // Each case starts in no crew; a code left over from a successful case would upset the
        // counts below.
        defaults.remove(crew::Crew::codesKey);
        server->script(Route::create, c.fault, 1);
        answers = {"Owls"};
        crew().create();
        ASSERT_TRUE(waitFor([&] { return !crew().busy(); }, 6000)) << c.name;
        if (c.made) {
            EXPECT_EQ(title().rfind("Crew made: ", 0), 0u) << c.name << ": " << title();
            EXPECT_EQ(crew().codes().size(), 1u) << c.name;
        } else {
            EXPECT_EQ(title(), "Couldn't reach your crew") << c.name;
            EXPECT_EQ(detail(), c.detail) << c.name;
            EXPECT_TRUE(crew().codes().empty()) << c.name;
        }
    }
    for (const auto& r : server->seen())
        EXPECT_EQ(r.path.find("/moved"), std::string::npos) << "followed a 302";
}

// A code becomes part of the board's request path, so a stored entry such as "K7QM2P/../../me"
// would ask for something else. codes() leaves it out and keeps the well formed one beside it.
TEST_F(CrewClient, AServerCodeOfAnotherFormIsNeverKept) {
    named();
    for (const char* stored : {"../x", "k7qm2p", "K7QM2P/../../me"})
        defaults.setTexts(crew::Crew::codesKey, {stored, "K7QM2P"});
    EXPECT_EQ(crew().codes(), (std::vector<std::string>{"K7QM2P"}));
}

TEST_F(CrewClient, BoardsThatDoNotReadAreLeftOut) {
    named();
    const std::string today = "2026-03-10";
    server->addCrew("AAAAAA", "First", {friendReport("FRIEND01", "Bo", 10, today)});
    server->addCrew("BBBBBB", "Second", {friendReport("FRIEND02", "Cy", 20, today)});
    defaults.setTexts(crew::Crew::codesKey, {"AAAAAA", "BBBBBB"});
    // A 201 is among the faults here although create accepts it: reading a board is stricter about
    // the status.
    const Fault faults[] = {Fault::memberNoSeen, Fault::todayFraction, Fault::todayString, Fault::status201,
                            Fault::status204,    Fault::redirect302,   Fault::html,        Fault::empty,
                            Fault::array,        Fault::closedSocket,  Fault::huge};
    for (Fault f : faults) {
        server->script(Route::board, f, 1); // the first board read of the sync
        // The notice comes even when a board was dropped, so it marks the end of the sync for each
        // fault. The fault hits AAAAAA, which is read first, and BBBBBB must survive it.
        const std::size_t before = visits.notices.size();
        crew().sync();
        ASSERT_TRUE(waitFor([&] { return visits.notices.size() > before; })) << int(f);
        ASSERT_EQ(crew().boards().size(), 1u) << int(f);
        EXPECT_EQ(crew().boards()[0].code, "BBBBBB") << int(f);
    }
    crew().sync();
    ASSERT_TRUE(waitFor([&] { return crew().boards().size() == 2; }));
    EXPECT_EQ(crew().boardTitle("AAAAAA"), "First");
    EXPECT_EQ(crew().boards()[1].members[0].todayNow(services::crewDayKey(clock.now(), "UTC")), 20);
}

TEST_F(CrewClient, MeIsAnsweredBeforeAnyBoardIsRead) {
    named();
    server->addCrew("AAAAAA", "First", {});
    server->addCrew("BBBBBB", "Second", {});
    // Stored against the alphabet, so the paths below show that boards are asked for in the stored
    // order.
    defaults.setTexts(crew::Crew::codesKey, {"BBBBBB", "AAAAAA"});
    server->hold();
    crew().sync();
    ASSERT_TRUE(requests(1));
    // The reply to the report is held back, and this gives a board read sent too early the time to
    // show up.
    settle();
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/me"}));
    server->release();
    ASSERT_TRUE(waitFor([&] { return crew().boards().size() == 2; }));
    EXPECT_EQ(paths(),
              (std::vector<std::string>{"POST /api/me", "GET /api/crew/BBBBBB", "GET /api/crew/AAAAAA"}));

    const auto me = base::json::parse(server->seen()[0].body);
    ASSERT_TRUE(me);
    for (const char* key : {"id", "token", "name", "avatar", "buddy", "day"})
        EXPECT_TRUE(base::json::textAt(*me, key)) << key;
    for (const char* key : {"today", "week", "streak", "focusAt", "focusMin"})
        EXPECT_TRUE(base::json::intAt(*me, key)) << key;
    EXPECT_EQ(base::json::textAt(*me, "day"), "2026-03-10");
    EXPECT_EQ(base::json::textAt(*me, "name"), "Ana");
    EXPECT_EQ(base::json::textAt(*me, "buddy"), "Miso");
}

// Work is stored in seconds and reported in whole minutes, rounded down: 3599 s today gives 59,
// and with 1800 s from the day before the week is 89, not 90. Two days with work in a row make a
// streak of 2.
TEST_F(CrewClient, TheMeReportCarriesTheLedgerAndTheLastFocus) {
    named();
    defaults.setInteger("tulo.work.2026-03-10", 3599);
    defaults.setInteger("tulo.work.2026-03-09", 1800);
    crewPtr.reset();
    crew().focusFinished(25); // in no crew: recorded, no sync
    settle();
    EXPECT_EQ(server->count(), 0u);
    // A sync asked for directly sends the report even in no crew, while focusFinished() above only
    // recorded the session.
    crew().sync();
    ASSERT_TRUE(requests(1));
    const auto me = base::json::parse(server->seen()[0].body);
    EXPECT_EQ(base::json::intAt(*me, "today"), 59);
    EXPECT_EQ(base::json::intAt(*me, "week"), 89);
    EXPECT_EQ(base::json::intAt(*me, "streak"), 2);
    EXPECT_EQ(base::json::intAt(*me, "focusAt"), 1773144000);
    EXPECT_EQ(base::json::intAt(*me, "focusMin"), 25);
}

TEST_F(CrewClient, APendingLeaveIsSentAgainUntilTheServerTakesIt) {
    named();
    server->addCrew("AAAAAA", "First", {});
    server->addCrew("BBBBBB", "Second", {});
    crew().join(std::string("AAAAAA"));
    ASSERT_TRUE(waitFor([&] { return crew().boards().size() == 1; }));
    crew().join(std::string("BBBBBB"));
    ASSERT_TRUE(waitFor([&] { return crew().boards().size() == 2; }));

    server->script(Route::leave, Fault::refused, 2);
    crew().leave("AAAAAA");
    EXPECT_EQ(crew().codes(), (std::vector<std::string>{"BBBBBB"}));
    ASSERT_EQ(crew().boards().size(), 1u); // at once
    // Counts the leave requests that reached the server, refused ones included.
    const auto leaves = [&] {
        int n = 0;
        for (const auto& p : paths())
            n += p == "POST /api/crew/leave";
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return leaves() == 1; }));
    // The count rises when the request arrives; the refusal still has to travel back before the
    // pending list is worth checking.
    settle();
    EXPECT_EQ(defaults.texts(crew::Crew::leavingKey), (std::vector<std::string>{"AAAAAA"}));
    EXPECT_EQ(server->members("AAAAAA").size(), 1u); // the server never heard

    ASSERT_TRUE(syncAndWait()); // refused again
    ASSERT_TRUE(waitFor([&] { return leaves() == 2; }));
    EXPECT_TRUE(defaults.texts(crew::Crew::leavingKey));
    ASSERT_TRUE(syncAndWait()); // taken
    // Once nothing is pending the key is gone altogether, not left as an empty list.
    ASSERT_TRUE(waitFor([&] { return !defaults.texts(crew::Crew::leavingKey); }));
    EXPECT_TRUE(server->members("AAAAAA").empty());
    ASSERT_TRUE(syncAndWait());
    // Two refused and one taken. The sync just above had no leave pending and so sent no fourth.
    EXPECT_EQ(leaves(), 3);

    // Joining a crew with a leave pending takes the leave back.
    server->script(Route::leave, Fault::refused);
    crew().leave("BBBBBB");
    ASSERT_TRUE(waitFor([&] { return leaves() == 4; }));
    settle();
    crew().join(std::string("BBBBBB"));
    ASSERT_TRUE(waitFor([&] { return !defaults.texts(crew::Crew::leavingKey); }));
}

TEST_F(CrewClient, ACrewLeftBetweenTwoOverlappingSyncsStaysGone) {
    named();
    server->addCrew("AAAAAA", "First", {});
    server->addCrew("BBBBBB", "Second", {});
    defaults.setTexts(crew::Crew::codesKey, {"AAAAAA", "BBBBBB"});
    server->hold();
    crew().sync();
    ASSERT_TRUE(requests(1));
    crew().leave("AAAAAA");
    crew().sync();
    // Reports are counted by path because the leave is also among the requests, so a plain total
    // would not show that both syncs have begun.
    ASSERT_TRUE(waitFor([&] {
        int me = 0;
        for (const auto& p : paths())
            me += p == "POST /api/me";
        return me == 2;
    }));
    server->release();
    ASSERT_TRUE(waitFor([&] { return !visits.notices.empty(); }));
    // Time for the overtaken sync to do harm, by bringing AAAAAA back or sending a second notice,
    // before the checks.
    settle();
    settle();
    ASSERT_EQ(crew().boards().size(), 1u);
    EXPECT_EQ(crew().boards()[0].code, "BBBBBB");
    // The first sync was overtaken: it is not applied and tells visits nothing.
    EXPECT_EQ(visits.notices.size(), 1u);
}

TEST_F(CrewClient, TickCountsWorkAndSyncsWhenDue) {
    named();
    // A second counts as work while the idle time is under 90 s: 89 adds one, 90 does not.
    idle.idle = 89;
    crew().tick(clock.now());
    EXPECT_EQ(crew().workedToday(), 1);
    EXPECT_EQ(defaults.integer("tulo.work.2026-03-10"), 1);
    idle.idle = 90;
    crew().tick(clock.now());
    EXPECT_EQ(crew().workedToday(), 1);
    idle.idle = 0;
    focus.onBreak = true;
    crew().tick(clock.now());
    EXPECT_EQ(crew().workedToday(), 1);
    focus.onBreak = false;
    int told = 0;
    auto stop = crew().watch([&] { ++told; });
    crew().tick(clock.now());
    EXPECT_EQ(crew().workedToday(), 2);
    EXPECT_EQ(told, 1);
    stop();
    crew().tick(clock.now());
    EXPECT_EQ(told, 1);

    // Away across midnight: the new day shows 0; working across it starts the day at 1.
    idle.idle = 500;
    // The day comes from the time passed to tick(), as the clock itself still stands at noon on
    // the 10th.
    const base::WallTime midnight = base::WallTime(std::chrono::seconds(1773187200)); // 03-11 00:00 UTC
    crew().tick(midnight);
    EXPECT_EQ(crew().workedToday(), 0);
    idle.idle = 0;
    crew().tick(midnight + std::chrono::seconds(1));
    EXPECT_EQ(crew().workedToday(), 1);
    EXPECT_EQ(defaults.integer("tulo.work.2026-03-11"), 1);
    // Three seconds counted on the 10th: one at idle 89 and two after the break, the last of them
    // after the watcher was removed.
    EXPECT_EQ(defaults.integer("tulo.work.2026-03-10"), 3);

    // In a crew, the first tick syncs and the next one only after 600 s.
    settle();
    EXPECT_EQ(server->count(), 0u); // in no crew yet
    server->addCrew("AAAAAA", "First", {});
    defaults.setTexts(crew::Crew::codesKey, {"AAAAAA"});
    crew().tick(clock.now());
    ASSERT_TRUE(waitFor([&] { return visits.notices.size() == 1; }));
    // Exactly 600 s since the last sync is not enough; the one second added below makes it due.
    clock.advance(600);
    crew().tick(clock.now());
    settle();
    EXPECT_EQ(visits.notices.size(), 1u);
    clock.advance(1);
    crew().tick(clock.now());
    ASSERT_TRUE(waitFor([&] { return visits.notices.size() == 2; }));
}

TEST_F(CrewClient, RenameKeepsTwentyFourCharactersAndSyncs) {
    named();
    // A blank answer keeps the old name and sends nothing, which the single request at the end
    // confirms.
    answers = {"   "};
    crew().rename();
    EXPECT_EQ(asked.back().title, "Your name on the leaderboard");
    EXPECT_EQ(asked.back().info, "Friends see this next to Miso.");
    EXPECT_EQ(asked.back().placeholder, "Ana");
    EXPECT_EQ(crew().name(), "Ana");
    answers = {"Abcdefghijklmnopqrstuvwxyz1234"};
    crew().rename();
    // The answer has 30 characters; the first 24, up to x, are kept.
    EXPECT_EQ(crew().name(), "Abcdefghijklmnopqrstuvwx");
    ASSERT_TRUE(requests(1)); // in no crew, the server still learns the name
    EXPECT_EQ(paths(), (std::vector<std::string>{"POST /api/me"}));
}

TEST(CrewLedgerFile, TheDefaultsFileIsRewrittenAtMostEveryFiveSecondsWhileWorking) {
    base::ManualScheduler clock;
    testing_support::ScratchDir dir;
    const std::string path = dir.file("defaults.json");
    base::JsonFileDefaults file(clock, path);
    // What the file said after each second of work.
    std::vector<std::string> versions;
    for (int second = 0; second < 20; ++second) {
        file.setOften("tulo.work.2026-03-10", second + 1);
        clock.advance(1);
        const std::string text = std::filesystem::exists(path) ? testing_support::readAll(path) : "";
        if (versions.empty() || versions.back() != text) versions.push_back(text);
    }
    // Nothing for the first seconds, then a new file every five.
    EXPECT_EQ(versions.size(), 5u);
    EXPECT_EQ(versions[0], "");
    // Reads see each second at once, and quitting writes the last one.
    EXPECT_EQ(file.integer("tulo.work.2026-03-10"), 20);
    file.flush();
    EXPECT_NE(testing_support::readAll(path).find("20"), std::string::npos);
    // Any other change still goes out after the usual short wait.
    file.setText("tulo.crew.name", "Ana");
    clock.advance(0.5);
    EXPECT_NE(testing_support::readAll(path).find("Ana"), std::string::npos);
}

} // namespace
