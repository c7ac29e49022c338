#pragma once
// Power holds answered by the test: each request waits until answer() grants or refuses it;
// `held` counts the holds alive.
#include "platform/PowerInhibit.h"

#include <memory>
#include <vector>

namespace platform {

class FakePowerInhibit final : public PowerInhibit {
public:
    std::vector<Done> pending;
    std::shared_ptr<int> held = std::make_shared<int>(0);
    int requests = 0;

    void inhibit(Done done) override {
        ++requests;
        pending.push_back(std::move(done));
    }
    // Answers the oldest waiting request.
    void answer(bool grant) {
        if (pending.empty()) return;
        Done done = std::move(pending.front());
        pending.erase(pending.begin());
        done(grant ? std::make_unique<Counted>(held) : nullptr);
    }

private:
    struct Counted final : Hold {
        std::shared_ptr<int> count;
        explicit Counted(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
        ~Counted() override { --*count; }
    };
};

} // namespace platform
