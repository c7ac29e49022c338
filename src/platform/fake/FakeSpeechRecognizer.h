/*
 * Each start() creates a request that both the caller and the requests list share, so the test can
 * answer it even after the caller has let go. Audio is only counted in frames, not stored.
 */
#pragma once
// A scripted recogniser: each request is kept, with the audio it was given, and the test makes it
// answer with say().
#include "platform/SpeechRecognizer.h"

#include <mutex>

namespace platform {

class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    struct Request final : SpeechRequest {
        Results results;
        std::vector<std::string> hints;
        std::size_t frames = 0;
        bool ended = false;
        bool cancelled = false;
        // Held while append() adds to frames, so appends from several threads do not lose counts.
        std::mutex lock;
        void append(const float*, std::size_t n) override {
            std::lock_guard g(lock);
            frames += n;
        }
        void endAudio() override { ended = true; }
        void cancel() override { cancelled = true; }
        void say(std::optional<std::string> text, bool final = false, bool error = false) {
            // Nothing is delivered after cancel(). endAudio() alone does not stop results, so a
            // final text can still follow it.
            if (!cancelled) results(SpeechResult{std::move(text), final, error});
        }
    };

    bool availableValue = true;
    std::vector<std::shared_ptr<Request>> requests;

    bool available() const override { return availableValue; }
    std::shared_ptr<SpeechRequest> start(const std::vector<std::string>& hints, Results results) override {
        auto r = std::make_shared<Request>();
        r->results = std::move(results);
        r->hints = hints;
        requests.push_back(r);
        return r;
    }
    // Needs at least one earlier start(): back() on an empty vector is undefined.
    Request& last() { return *requests.back(); }
};

} // namespace platform
