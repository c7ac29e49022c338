/*
 * Answers crew requests from in-memory state through one handler that serves every path. The
 * handler records the request, maps its path to a route, takes any scripted fault, and then either
 * sends a canned bad answer or goes on to the token check and the route's real work. State lives
 * in Impl under a single mutex, shared by the server's threads and the test's calls; it is let go
 * only while a request is held or slowed. The constructor returns once the server is running, and
 * the destructor frees held requests before stopping it.
 */
#include "support/CrewServer.h"

#include <algorithm>
#include <cstdio>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace crew_test {

using Json = nlohmann::ordered_json;

namespace {

// An install appears with its first accepted request, but has no report until it posts to "me";
// until then boards leave it out.
struct Install {
    std::string token;
    std::optional<Json> report;
};

struct Crew {
    std::string title;
    std::vector<std::string> members; // full install ids, in joining order
};

// With times at 0 the entry stays in the map but no longer has any effect.
struct Scripted {
    Fault fault = Fault::none;
    int times = 0; // -1: until set again
};

void json(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    // With a charset the library sends it as it is: its brotli pass costs tens of milliseconds.
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

} // namespace

struct CrewServer::Impl {
    mutable std::mutex lock;
    // Signalled when held turns false; waiters use it together with lock.
    std::condition_variable released;
    bool held = false;
    std::vector<Request> seen;
    std::map<std::string, Install> installs;
    std::map<std::string, Crew> crews;
    std::map<Route, Scripted> faults;
    std::int64_t seenCounter = 0;
    int nextCode = 0;
    std::string base;

    // Called with lock held. Uses up one of the scripted times: script(join, html, 2) spoils two
    // joins and the third is answered normally. A count of -1 is never lowered.
    Fault take(Route route) {
        auto it = faults.find(route);
        if (it == faults.end() || it->second.times == 0) return Fault::none;
        if (it->second.times > 0) --it->second.times;
        return it->second.fault;
    }

    // Codes in a fixed order, of the form every crew code has.
    std::string makeCode() {
        // The 32 characters leave out I, O, 0 and 1. The counter is written in base 32 with its
        // lowest digit first: 0 gives K7AAAA, 1 gives K7BAAA and 32 gives K7ABAA.
        static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string code = "K7";
        int n = nextCode++;
        for (int i = 0; i < 4; ++i) {
            code.push_back(alphabet[n % 32]);
            n /= 32;
        }
        return code;
    }

    // The install named by the body, when its token is the one bound to it (bound at first use).
    bool authorised(const Json& body, std::string& id) {
        if (!body.is_object() || !body.contains("id") || !body.contains("token") || !body["id"].is_string() ||
            !body["token"].is_string())
            return false;
        id = body["id"].get<std::string>();
        const std::string token = body["token"].get<std::string>();
        // try_emplace leaves an existing entry alone, so the first token seen for an id stays
        // bound. A later request with the same id and another token gets false.
        auto [it, fresh] = installs.try_emplace(id, Install{token, std::nullopt});
        return fresh || it->second.token == token;
    }

    // The code must exist, since at() throws otherwise; the handler checks first. Members come in
    // joining order.
    Json board(const std::string& code) const {
        const Crew& c = crews.at(code);
        Json members = Json::array();
        for (const std::string& id : c.members) {
            auto it = installs.find(id);
            if (it != installs.end() && it->second.report) members.push_back(*it->second.report);
        }
        return Json{{"code", code}, {"title", c.title}, {"members", members}};
    }
};

CrewServer::CrewServer() : impl_(std::make_unique<Impl>()), server_(std::make_unique<httplib::Server>()) {
    Impl& s = *impl_;
    const auto handle = [this, &s](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock guard(s.lock);
        Request r{req.method, req.target, {}, req.body};
        for (const auto& [k, v] : req.headers) {
            std::string name = k;
            // Lower-cased so that tests can look a header up without knowing how the client
            // spelled it. The unsigned char parameter matters, as tolower is undefined for
            // negative values.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            r.headers.emplace(name, v);
        }
        // Recorded before any routing, waiting or fault, so seen() and count() include requests
        // still held and those answered with 404.
        s.seen.push_back(std::move(r));

        std::string path = req.path;
        const bool moved = path.rfind("/api/moved/", 0) == 0;
        // /api/moved/crew/join becomes /api/crew/join and is then handled like a direct request.
        if (moved) path = "/api/" + path.substr(std::string("/api/moved/").size());
        Route route = Route::me;
        // Tested first, and for GET alone: a GET below /api/crew/ is a board request whatever
        // follows, while create, join and leave need another method.
        if (req.method == "GET" && path.rfind("/api/crew/", 0) == 0)
            route = Route::board;
        else if (path == "/api/me")
            route = Route::me;
        else if (path == "/api/crew/create")
            route = Route::create;
        else if (path == "/api/crew/join")
            route = Route::join;
        else if (path == "/api/crew/leave")
            route = Route::leave;
        else {
            json(res, 404, Json{{"error", "No such route."}});
            return;
        }
        // A redirected request takes no fault. Otherwise a fault scripted with -1 would redirect
        // the client again and again.
        const Fault fault = moved ? Fault::none : s.take(route);

        // Waiting gives up the lock, so release() and other requests can get in. The predicate
        // guards against spurious wake-ups.
        if (route == Route::me && s.held)
            s.released.wait_for(guard, std::chrono::seconds(10), [&s] { return !s.held; });
        if (fault == Fault::slow) {
            // Sleeping with the lock held would stall every other request and the test's own
            // calls.
            guard.unlock();
            std::this_thread::sleep_for(slowFor);
            guard.lock();
        }
        // The faults in this switch answer before the token check and change no crew or install.
        // Those left to default are applied further down, after the real work or on its result.
        switch (fault) {
        case Fault::onlyError:
            json(res, 200, Json{{"error", "The crew is full."}});
            return;
        case Fault::nullCode:
            json(res, 200, Json{{"ok", true}, {"code", nullptr}});
            return;
        case Fault::html:
            res.status = 200;
            res.set_content("<html><body>Bad gateway</body></html>", "text/html");
            return;
        case Fault::empty:
            res.status = 200;
            return;
        case Fault::array:
            json(res, 200, Json::array({Json{{"code", "K7QM2P"}}}));
            return;
        case Fault::status204:
            res.status = 204;
            return;
        case Fault::redirect302:
            res.status = 302;
            // base already ends in /api, so the first four characters of path are dropped: /api/me
            // is sent on to /api/moved/me.
            res.set_header("Location", s.base + "/moved" + path.substr(4));
            return;
        case Fault::closedSocket:
            res.status = 200;
            // Announces 64 bytes, but the provider fails at its first call, which makes the
            // library give up the connection.
            res.set_content_provider(64, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        case Fault::huge: {
            json(res, 200,
                 Json{{"ok", true}, {"code", "K7QM2P"}, {"pad", std::string(2 * 1024 * 1024, 'x')}});
            return;
        }
        case Fault::refused:
            json(res, 403, Json{{"error", "Not allowed."}});
            return;
        default:
            break;
        }

        const int okStatus = fault == Fault::status201 ? 201 : 200;
        if (route == Route::board) {
            const std::string code = path.substr(std::string("/api/crew/").size());
            if (!s.crews.count(code)) {
                json(res, 404, Json{{"error", "No crew has that code."}});
                return;
            }
            Json b = s.board(code);
            // An empty board has no first member to spoil. The changes are made to the copy built
            // by board(), so the stored report stays whole.
            if (!b["members"].empty()) {
                Json& first = b["members"][0];
                if (fault == Fault::memberNoSeen) first.erase("seen");
                if (fault == Fault::todayFraction) first["today"] = 5.5;
                if (fault == Fault::todayString) first["today"] = "5";
            }
            json(res, okStatus, b);
            return;
        }

        // With exceptions off, malformed JSON gives a discarded value. That is not an object, so
        // authorised() rejects it and the client sees 403.
        const Json body = Json::parse(req.body, nullptr, false);
        std::string id;
        if (!s.authorised(body, id)) {
            json(res, 403, Json{{"error", "That token does not belong to this install."}});
            return;
        }
        switch (route) {
        case Route::me: {
            Json report = Json::object();
            // Boards show just the first 8 characters of the id; the full id remains the key in
            // installs and in each crew's members.
            report["id"] = id.substr(0, 8);
            // The new report replaces the old one whole, so a key missing from this request also
            // disappears from the board.
            for (const char* key :
                 {"name", "avatar", "buddy", "today", "week", "streak", "day", "focusAt", "focusMin"})
                if (body.contains(key)) report[key] = body[key];
            // A counter rather than a clock, so values are repeatable and a later report always
            // has the higher one.
            report["seen"] = ++s.seenCounter;
            s.installs[id].report = std::move(report);
            json(res, okStatus, Json{{"ok", true}});
            return;
        }
        case Route::create: {
            const std::string code = s.makeCode();
            const std::string title = body.value("title", std::string());
            s.crews[code] = Crew{title, {id}};
            // The crew already exists by now, so with these faults the client gets a bad answer
            // about a creation that took place.
            if (fault == Fault::errorWithCode)
                json(res, 500, Json{{"code", code}});
            else if (fault == Fault::okString)
                json(res, 200, Json{{"ok", "yes"}, {"code", code}});
            else if (fault == Fault::badCode)
                json(res, 200, Json{{"ok", true}, {"code", "../me"}});
            else
                json(res, okStatus, Json{{"ok", true}, {"code", code}, {"title", title}});
            return;
        }
        case Route::join: {
            const std::string code = body.value("code", std::string());
            auto it = s.crews.find(code);
            if (it == s.crews.end()) {
                json(res, 404, Json{{"error", "No crew has that code."}});
                return;
            }
            auto& m = it->second.members;
            // Joining twice keeps one entry and the original place in the order.
            if (std::find(m.begin(), m.end(), id) == m.end()) m.push_back(id);
            if (fault == Fault::errorWithCode)
                json(res, 500, Json{{"code", code}});
            else if (fault == Fault::okString)
                json(res, 200, Json{{"ok", "yes"}, {"code", code}, {"title", it->second.title}});
            else
                json(res, okStatus, Json{{"ok", true}, {"code", code}, {"title", it->second.title}});
            return;
        }
        case Route::leave: {
            const std::string code = body.value("code", std::string());
            // Leaving an unknown crew, or one the install is not in, changes nothing and still
            // succeeds. A crew left by everyone stays in the map.
            if (auto it = s.crews.find(code); it != s.crews.end()) {
                auto& m = it->second.members;
                m.erase(std::remove(m.begin(), m.end(), id), m.end());
            }
            json(res, okStatus, Json{{"ok", true}});
            return;
        }
        // Boards were answered above; the case is here so the switch covers every route.
        case Route::board:
            return;
        }
    };
    // Replies go out whole at once, as a web server's do, not held back for the client's ack.
    server_->set_tcp_nodelay(true);
    // The pattern matches every path, so unknown ones also reach the handler and are recorded.
    server_->Post(".*", handle);
    server_->Get(".*", handle);
    // The port must be known before base() can be built, and base is stored before the thread
    // starts because redirects read it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    impl_->base = base();
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be missed and the loop never end.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CrewServer::~CrewServer() {
    // Without this a held "me" could delay the shutdown by up to 10 seconds. The join must end
    // before impl_ goes away, since the handler refers to it.
    release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string CrewServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api";
}

// Replaces whatever was scripted for the route, including its remaining count; Fault::none clears
// it.
void CrewServer::script(Route route, Fault fault, int times) {
    std::lock_guard guard(impl_->lock);
    impl_->faults[route] = Scripted{fault, times};
}

void CrewServer::hold() {
    std::lock_guard guard(impl_->lock);
    impl_->held = true;
}

void CrewServer::release() {
    {
        std::lock_guard guard(impl_->lock);
        impl_->held = false;
    }
    impl_->released.notify_all();
}

std::vector<Request> CrewServer::seen() const {
    std::lock_guard guard(impl_->lock);
    return impl_->seen;
}

std::size_t CrewServer::count() const {
    std::lock_guard guard(impl_->lock);
    return impl_->seen.size();
}

// An unknown code gives an empty list, just like a crew everyone has left; title() tells the two
// apart.
std::vector<std::string> CrewServer::members(const std::string& code) const {
    std::lock_guard guard(impl_->lock);
    auto it = impl_->crews.find(code);
    return it == impl_->crews.end() ? std::vector<std::string>{} : it->second.members;
}

std::optional<std::string> CrewServer::title(const std::string& code) const {
    std::lock_guard guard(impl_->lock);
    auto it = impl_->crews.find(code);
    if (it == impl_->crews.end()) return std::nullopt;
    return it->second.title;
}

// Replaces any crew with the same code. Each report must be valid JSON with a string id, or
// parsing or reading it throws.
void CrewServer::addCrew(const std::string& code, const std::string& title,
                         const std::vector<std::string>& reports) {
    std::lock_guard guard(impl_->lock);
    Crew c{title, {}};
    for (const std::string& text : reports) {
        Json report = Json::parse(text);
        // Friends are installs of their own, known by their report's id.
        const std::string id = report["id"].get<std::string>() + "-friend";
        impl_->installs[id] = Install{"friend-token", report};
        c.members.push_back(id);
    }
    impl_->crews[code] = std::move(c);
}

int CrewServer::serveForever() {
    CrewServer server;
    std::printf("%s\n", server.base().c_str());
    // A parent reading the address through a pipe would otherwise wait for it without end.
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace crew_test
