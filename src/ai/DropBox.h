#pragma once
// What the loads of one drop deliver, collected in the order they complete. Loads may complete
// on any thread, so every access takes the lock. One box serves one drop.
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class DropBox {
public:
    void add(std::string url) {
        std::lock_guard<std::mutex> hold(lock_);
        urls_.push_back(std::move(url));
    }
    void addText(std::string text) {
        std::lock_guard<std::mutex> hold(lock_);
        texts_.push_back(std::move(text));
    }
    // Both lists, read together.
    std::pair<std::vector<std::string>, std::vector<std::string>> take() const {
        std::lock_guard<std::mutex> hold(lock_);
        return {urls_, texts_};
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> urls_;
    std::vector<std::string> texts_;
};

// Counts the loads of one drop under way and runs `done` once, after the last has completed (at
// once when none was started).
class DropGroup {
public:
    void enter() {
        std::lock_guard<std::mutex> hold(lock_);
        ++open_;
    }
    void leave() {
        std::function<void()> run;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (open_ > 0) --open_;
            if (open_ == 0) run = std::exchange(done_, nullptr);
        }
        if (run) run();
    }
    void notify(std::function<void()> done) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (open_ > 0) {
                done_ = std::move(done);
                return;
            }
        }
        if (done) done();
    }

private:
    std::mutex lock_;
    int open_ = 0;
    std::function<void()> done_;
};
