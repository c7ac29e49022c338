// The lyrics lookup against a stand-in service on 127.0.0.1: which requests go out in which
// order, what each reply leads to, and what is refused.
#include "music/LyricsFinder.h"

#include "ai/StandInServer.h"
#include "support/PulseRig.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

using music::LyricsFinder;
using testing_support::PulseRig;

namespace {

struct Asked {
    std::string path;
    std::map<std::string, std::string> query; // decoded
    std::string agent;
};

// Answers each request from `reply` (path and decoded query in, status and body out).
class Service {
public:
    using Reply = std::function<std::pair<int, std::string>(const Asked&)>;
    explicit Service(Reply reply)
        : reply_(std::move(reply)), server_([this](const httplib::Request& req, httplib::Response& res) {
              Asked a{req.path, {}, req.get_header_value("User-Agent")};
              // A key that comes twice keeps its last value, because the map holds one entry per
              // name.
              for (const auto& [k, v] : req.params)
                  a.query[k] = v;
              {
                  // The request is recorded before its reply is made, so a caller that has its
                  // answer will find the request in asked(). The inner scope frees the lock before
                  // reply_ runs, which keeps a slow reply from blocking asked().
                  std::lock_guard guard(lock_);
                  asked_.push_back(a);
              }
              const auto [status, body] = reply_(a);
              res.status = status;
              res.set_content(body, "application/json");
          }) {}
    std::string base() const { return server_.base(); }
    std::vector<Asked> asked() const {
        std::lock_guard guard(lock_);
        return asked_;
    }

private:
    Reply reply_;
    mutable std::mutex lock_;
    std::vector<Asked> asked_;
    // Declared last, so it is built after the members its handler uses and destroyed before them.
    // Moved further up, it could take a request while the lock or the list did not exist.
    ai_test::StandInServer server_;
};

// Turns the callback into a return value by waiting until it has run. An empty optional means that
// no answer came within the wait, while an empty vector means that the search finished without
// lyrics, so the tests check the optional first.
std::optional<std::vector<LyricLine>> find(LyricsFinder& finder, const std::string& title,
                                           const std::string& artist, const std::string& album,
                                           double duration, bool secondRow = false,
                                           std::optional<std::string> own = std::nullopt) {
    std::optional<std::vector<LyricLine>> got;
    finder.find(title, artist, album, duration, secondRow, std::move(own),
                [&](std::vector<LyricLine> l) { got = l; });
    PulseRig::waitUntil([&] { return got.has_value(); }, 10000);
    return got;
}

const std::pair<int, std::string> notFound{404, R"({"code":404})"};

} // namespace

TEST(LyricsFinder, ASyncedLookupEndsTheSearchInOneRequest) {
    // The reply is a raw string, so its \n stays a JSON escape and becomes a line break only when
    // the body is parsed.
    Service service([](const Asked&) {
        return std::pair{200,
                         std::string(R"({"duration":200,"syncedLyrics":"[00:01.00]one\n[00:02.00]two"})")};
    });
    LyricsFinder finder(service.base());
    // The title holds characters with a meaning of their own in a query, and must reach the
    // service unchanged after decoding. The length 199.5 is rounded to 200 in the request.
    const auto got = find(finder, "AC+DC & Friends = 100% #1", "Band", "Alb", 199.5);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<LyricLine>{{1, "one"}, {2, "two"}}));
    const auto asked = service.asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/api/get");
    EXPECT_EQ(asked[0].query, (std::map<std::string, std::string>{{"track_name", "AC+DC & Friends = 100% #1"},
                                                                  {"artist_name", "Band"},
                                                                  {"album_name", "Alb"},
                                                                  {"duration", "200"}}));
    EXPECT_EQ(asked[0].agent, "Tulo (macOS notch app)");
}

TEST(LyricsFinder, RetriesFollowTheCleanedTitleAndMainArtist) {
    struct Case {
        const char* title;
        std::pair<int, std::string> first;
        std::vector<std::string> paths;
    };
    // The full search order is a lookup, a lookup with the cleaned title, a search by fields and a
    // search by free text. "Song" is already clean, so its second lookup is left out, even though
    // the artist does shorten to "Simon". A 200 reply whose lyrics are both null counts as a miss,
    // just like a 404.
    const Case cases[] = {
        {"Song", notFound, {"/api/get", "/api/search", "/api/search"}},
        {"Song",
         {200, R"({"syncedLyrics":null,"plainLyrics":null})"},
         {"/api/get", "/api/search", "/api/search"}},
        {"Song (Live)", notFound, {"/api/get", "/api/get", "/api/search", "/api/search"}},
    };
    for (const Case& c : cases) {
        bool first = true;
        Service service([&](const Asked&) {
            // Only the opening request gets the case's reply. Later ones get an empty array, which
            // holds no candidate and so pushes the search on to its last step.
            const auto r = first ? c.first : std::pair{200, std::string("[]")};
            first = false;
            return r;
        });
        LyricsFinder finder(service.base());
        const auto got = find(finder, c.title, "Simon & Garfunkel", "Alb", 200);
        ASSERT_TRUE(got) << c.title;
        EXPECT_TRUE(got->empty());
        const auto asked = service.asked();
        ASSERT_EQ(asked.size(), c.paths.size()) << c.title;
        for (std::size_t i = 0; i < asked.size(); ++i)
            EXPECT_EQ(asked[i].path, c.paths[i]) << c.title << " request " << i;
        // The retries name the cleaned title and the main artist; the retried lookup has no album.
        const Asked& last = asked.back();
        EXPECT_EQ(last.query, (std::map<std::string, std::string>{{"q", "Song Simon"}}));
        // Counted from the end, since the two searches come last whether or not there was a second
        // lookup.
        const Asked& search = asked[asked.size() - 2];
        EXPECT_EQ(search.query,
                  (std::map<std::string, std::string>{{"track_name", "Song"}, {"artist_name", "Simon"}}));
        if (c.paths.size() == 4) {
            EXPECT_EQ(asked[1].query,
                      (std::map<std::string, std::string>{
                          {"track_name", "Song"}, {"artist_name", "Simon"}, {"duration", "200"}}));
        }
    }
}

// With a length of 0 there is nothing to measure candidates against, so the one of 5 seconds is
// not ruled out. The plain candidate ahead of it is passed over because synced text wins, and the
// free-text search is then never sent, which leaves two requests.
TEST(LyricsFinder, ADurationOfZeroSendsNoKeyAndTakesTheFirstSyncedCandidate) {
    Service service([](const Asked& a) {
        if (a.path == "/api/get") return notFound;
        return std::pair{
            200, std::string(
                     R"([{"duration":999,"plainLyrics":"p"},{"duration":5,"syncedLyrics":"[00:03]far"}])")};
    });
    LyricsFinder finder(service.base());
    const auto got = find(finder, "Song", "A", "", 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<LyricLine>{{3, "far"}}));
    for (const Asked& a : service.asked())
        EXPECT_EQ(a.query.count("duration"), 0u);
    EXPECT_EQ(service.asked().size(), 2u);
}

TEST(LyricsFinder, TheFirstPlainTextIsHeldAndSpreadUnlessSyncedTextComes) {
    // The lookup's plain text is held even far from the track's length; a later plain text
    // does not replace it.
    {
        // Plain text does not end the search, so both searches still go out and the count is
        // three. The first line starts at 8, which is 8% of the track's 100 seconds; the 999 in
        // the reply plays no part in the spreading.
        Service service([](const Asked& a) {
            if (a.path == "/api/get")
                return std::pair{200, std::string(R"({"duration":999,"plainLyrics":"held\nlines\nhere"})")};
            return std::pair{200, std::string(R"([{"duration":100,"plainLyrics":"other"}])")};
        });
        LyricsFinder finder(service.base());
        const auto got = find(finder, "Song", "A", "", 100);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), 3u);
        EXPECT_EQ((*got)[0], (LyricLine{8, "held"}));
        EXPECT_EQ(service.asked().size(), 3u);
    }
    // A later synced text wins over the held plain one.
    {
        // The lookup gives plain text, the search by fields gives nothing, and only the free-text
        // search, known by its "q" key, brings synced text. Its 101 seconds lie within the allowed
        // distance of 100.
        Service service([](const Asked& a) {
            if (a.path == "/api/get") return std::pair{200, std::string(R"({"plainLyrics":"held"})")};
            if (a.query.count("q"))
                return std::pair{200, std::string(R"([{"duration":101,"syncedLyrics":"[00:09]sung"}])")};
            return std::pair{200, std::string("[]")};
        });
        LyricsFinder finder(service.base());
        EXPECT_EQ(*find(finder, "Song", "A", "", 100), (std::vector<LyricLine>{{9, "sung"}}));
    }
    // A synced text without a single stamp ends the search with nothing.
    {
        // Synced text that is present is chosen before it is parsed. Here parsing yields no lines,
        // and neither the plain text beside it nor a further request takes over.
        Service service([](const Asked&) {
            return std::pair{200, std::string(R"({"syncedLyrics":"no stamps","plainLyrics":"p"})")};
        });
        LyricsFinder finder(service.base());
        EXPECT_TRUE(find(finder, "Song", "A", "", 100)->empty());
        EXPECT_EQ(service.asked().size(), 1u);
    }
}

// The service never has the song, so the result depends on the last two arguments alone. The
// player's text is used only when the second row is on, and it is spread like any plain text:
// blank text gives no lines, and neither does a track of 20 seconds.
TEST(LyricsFinder, TheSecondRowFallsBackToThePlayersOwnText) {
    Service service([](const Asked&) { return notFound; });
    LyricsFinder finder(service.base());
    EXPECT_EQ(find(finder, "Song", "A", "", 100, true, "own\nwords")->size(), 2u);
    EXPECT_TRUE(find(finder, "Song", "A", "", 100, false, "own\nwords")->empty());
    EXPECT_TRUE(find(finder, "Song", "A", "", 100, true, " \n ")->empty());
    EXPECT_TRUE(find(finder, "Song", "A", "", 20, true, "own\nwords")->empty());
}

TEST(LyricsFinder, SlowOversizedAndBrokenRepliesGiveNothing) {
    struct Case {
        const char* what;
        std::function<void(httplib::Response&)> answer;
        int timeoutMs;
    };
    // Apart from its size this is a valid reply with a stamped line, so an empty result can only
    // come from the size limit.
    const std::string huge =
        R"({"syncedLyrics":"[00:01]x","pad":")" + std::string(2 * 1024 * 1024, 'a') + "\"}";
    // Each reply carries a stamped line that would count if it were accepted, so the empty result
    // shows the refusal itself. The slow case sleeps 600 ms against a limit of 200; the others get
    // 8000, so that time is not what stops them.
    const Case cases[] = {
        {"slow",
         [](httplib::Response& r) {
             std::this_thread::sleep_for(std::chrono::milliseconds(600));
             r.set_content(R"({"syncedLyrics":"[00:01]late"})", "application/json");
         },
         200},
        {"over 2 MB", [&](httplib::Response& r) { r.set_content(huge, "application/json"); }, 8000},
        {"not JSON", [](httplib::Response& r) { r.set_content("[00:01]x", "text/plain"); }, 8000},
        {"error status",
         [](httplib::Response& r) {
             r.status = 500;
             r.set_content(R"({"syncedLyrics":"[00:01]x"})", "application/json");
         },
         8000},
    };
    for (const Case& c : cases) {
        ai_test::StandInServer server([&](const httplib::Request&, httplib::Response& r) { c.answer(r); });
        LyricsFinder finder(server.base(), c.timeoutMs);
        const auto got = find(finder, "Song", "A", "", 100);
        ASSERT_TRUE(got) << c.what;
        EXPECT_TRUE(got->empty()) << c.what;
    }
}
