#pragma once
// A stand-in crew web API on 127.0.0.1 and a free port, answering on threads of its own under
// "/api". It keeps real state (each install's bound token and last report; each crew's title
// and members), makes codes in a fixed order, records every request, and can be told to answer
// one route badly, for a number of requests or until told otherwise.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace crew_test {

struct Request {
    std::string method;
    std::string path;                                // as sent, query included
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body;
};

// The routes a fault can be put on.
enum class Route { me, create, join, leave, board };

enum class Fault {
    none,
    errorWithCode, // status 500 and an object with only `code`
    onlyError,     // 200 and an object with only `error`
    nullCode,      // 200 and `code: null`
    okString,      // 200, `code` and `ok: "yes"`
    html,          // 200 and an HTML page
    empty,         // 200 and no body
    array,         // 200 and a JSON array
    memberNoSeen,  // a board whose first member lacks `seen`
    todayFraction, // a board whose first member's `today` is 5.5
    todayString,   // a board whose first member's `today` is "5"
    status201,     // the usual body under 201
    status204,     // 204, no body
    redirect302,   // 302 to the same route under /moved, which answers well
    closedSocket,  // the connection closed before any answer
    slow,          // the usual answer after `slowFor`
    huge,          // 200 and 2 MB of valid JSON
    refused,       // status 403 with `error` (a refusal as servers send it)
    badCode,       // 200 and a `code` that is no crew code ("../me")
};

class CrewServer {
public:
    CrewServer();
    ~CrewServer();
    CrewServer(const CrewServer&) = delete;
    CrewServer& operator=(const CrewServer&) = delete;

    int port() const { return port_; }
    // The API's base: "http://127.0.0.1:<port>/api".
    std::string base() const;

    // Faults the next `times` requests of the route (-1: every one until set again).
    void script(Route route, Fault fault, int times = -1);
    std::chrono::milliseconds slowFor{1500};
    // While held, "me" waits for release() (at most 10 s) before it answers.
    void hold();
    void release();

    std::vector<Request> seen() const;
    std::size_t count() const;
    // State, for tests that check what the server was told.
    std::vector<std::string> members(const std::string& code) const;
    std::optional<std::string> title(const std::string& code) const;
    // Adds a crew made elsewhere, with members given as whole reports (JSON objects).
    void addCrew(const std::string& code, const std::string& title, const std::vector<std::string>& reports);

    // Runs in the foreground until the process is stopped (the program's main).
    static int serveForever();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace crew_test
