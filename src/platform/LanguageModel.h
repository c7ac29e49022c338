#pragma once
// The desktop's on-device language model: one answer to fixed instructions and a prompt. Linux
// has none, so its backend reports itself unavailable and the back-end choice skips it.
#include <functional>
#include <optional>
#include <string>

namespace platform {

class LanguageModel {
public:
    virtual ~LanguageModel() = default;
    // Whether an answer can be asked for now.
    virtual bool available() const = 0;
    // Asynchronous; `done` gets the answer, or nothing when the model could not give one. It is
    // called on the thread that asked.
    virtual void respond(const std::string& instructions, const std::string& prompt,
                         std::function<void(std::optional<std::string>)> done) = 0;
};

class NoLanguageModel final : public LanguageModel {
public:
    bool available() const override { return false; }
    void respond(const std::string&, const std::string&,
                 std::function<void(std::optional<std::string>)> done) override {
        if (done) done(std::nullopt);
    }
};

} // namespace platform
