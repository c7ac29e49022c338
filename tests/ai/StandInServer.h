#pragma once
// A stand-in HTTP server on 127.0.0.1 and a free port, answering on a thread of its own, with
// every request it saw kept for the test.
#include <chrono>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ai_test {

struct Seen {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;
};

class StandInServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit StandInServer(Handler handler) : handler_(std::move(handler)) {
        const auto record = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard guard(lock_);
                seen_.push_back(
                    Seen{req.method, req.path, {req.headers.begin(), req.headers.end()}, req.body});
            }
            handler_(req, res);
        };
        server_.Post(".*", record);
        server_.Get(".*", record);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be missed and the loop never end.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StandInServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Seen> seen() const {
        std::lock_guard guard(lock_);
        return seen_;
    }
    std::size_t count() const {
        std::lock_guard guard(lock_);
        return seen_.size();
    }

private:
    Handler handler_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<Seen> seen_;
};

} // namespace ai_test
