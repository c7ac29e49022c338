#pragma once
// On-device speech recognition, one utterance per request: audio goes in as it is captured (any
// thread, only queued), results come out on the recogniser's own thread, each with the text so
// far. A request ends with a final result when the speaker falls silent, after a stretch without
// speech (empty), or when told the audio has ended; a cancelled request reports nothing more.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SpeechResult {
    std::optional<std::string> text; // the best transcription so far, when there is one
    bool final = false;
    bool error = false;
};

class SpeechRequest {
public:
    virtual ~SpeechRequest() = default;
    // 16 kHz mono samples; never blocks.
    virtual void append(const float* samples, std::size_t frames) = 0;
    // No more audio comes: the final result follows.
    virtual void endAudio() = 0;
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    using Results = std::function<void(const SpeechResult&)>;
    virtual ~SpeechRecognizer() = default;
    // False when the recogniser cannot run here (its model is missing).
    virtual bool available() const = 0;
    // A new request; `results` runs on the recogniser's thread. `hints` are words the user is
    // likely to say (a recogniser may ignore them).
    virtual std::shared_ptr<SpeechRequest> start(const std::vector<std::string>& hints, Results results) = 0;
};

} // namespace platform
