#pragma once
// The on-device model's tidy of a take after the rules: asked only for longer prose with the
// switch on and a model that can serve, never waited for more than 3.5 s, and its answer taken
// only when its length in words stays close to the input's. Otherwise the text goes on as it
// is. Main thread only, except `Once`.
#include "base/Scheduler.h"
#include "dictation/Polish.h"
#include "platform/LanguageModel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dictation {

// First wins: settles the race between the model's answer and the time-out.
class Once {
public:
    bool claim() {
        std::lock_guard guard(lock);
        if (taken) return false;
        taken = true;
        return true;
    }

private:
    std::mutex lock;
    bool taken = false;
};

class ModelTidy {
public:
    static constexpr std::size_t leastWords = 7; // more than this are asked for
    static constexpr double timeout = 3.5;
    static constexpr double lowestRatio = 0.75; // exclusive
    static constexpr double highestRatio = 1.2; // exclusive
    static constexpr std::size_t mostNames = 40;

    struct Deps {
        base::Scheduler& scheduler;
        platform::LanguageModel& model;
        // The settings' switch for the model tidy.
        std::function<bool()> enabled;
        // The receiving app's name ("" when none) and the vocabulary hints.
        std::function<std::string()> appName;
        std::function<std::vector<std::string>()> names;
    };
    explicit ModelTidy(Deps deps);
    ~ModelTidy();
    ModelTidy(const ModelTidy&) = delete;
    ModelTidy& operator=(const ModelTidy&) = delete;

    // Calls `done` exactly once, on the main thread, with the text to type.
    void polish(const std::string& text, Polish::Style style, std::function<void(std::string)> done);
    // The model's tidied text, or the input when the model gives nothing.
    void tidy(const std::string& text, const std::string& app, const std::vector<std::string>& words,
              std::function<void(std::string)> done);

    static std::string instructions(const std::string& app, const std::vector<std::string>& names);

private:
    Deps d_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace dictation
