#pragma once
// A language model for tests: available when told, records each request, answers when told.
#include "platform/LanguageModel.h"

#include <utility>
#include <vector>

namespace platform {

class FakeLanguageModel final : public LanguageModel {
public:
    struct Request {
        std::string instructions;
        std::string prompt;
        std::function<void(std::optional<std::string>)> done;
    };

    bool ready = true;
    std::vector<Request> requests;

    bool available() const override { return ready; }
    void respond(const std::string& instructions, const std::string& prompt,
                 std::function<void(std::optional<std::string>)> done) override {
        requests.push_back({instructions, prompt, std::move(done)});
    }
    // Answers the oldest open request.
    void answer(std::optional<std::string> text) {
        if (requests.empty()) return;
        auto request = std::move(requests.front());
        requests.erase(requests.begin());
        if (request.done) request.done(std::move(text));
    }
};

} // namespace platform
