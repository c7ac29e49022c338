#pragma once
// What the capture thread shares with the main thread during a take: the recognition request
// that buffers go to, and the take's recording. One lock guards both and is held for each whole
// operation, so the swap of the request at a new utterance, the end of the recording and the
// capture thread's appends never overlap.
#include "platform/SpeechRecognizer.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace dictation {

class Feed {
public:
    Feed() = default;
    ~Feed();
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    static constexpr const char* prefix = "tulo-take-";
    static constexpr const char* suffix = ".caf";

    // Creates "tulo-take-<UUID>.caf" in `folder` (mode 0600, never an existing file) for
    // 16 kHz mono 16-bit audio. A file that cannot be made leaves the take without a recording.
    void startRecording(const std::string& folder);
    // Capture thread: gives the buffer to the request and writes it to the recording.
    void append(const float* samples, std::size_t frames);
    void set(std::shared_ptr<platform::SpeechRequest> request);
    // Closes the recording; gives its path when `keep`, else deletes it.
    std::optional<std::string> stopRecording(bool keep);

    // Removes recordings a killed run left in `folder`.
    static void sweep(const std::string& folder);

private:
    std::mutex lock_;
    std::shared_ptr<platform::SpeechRequest> request_;
    void* file_ = nullptr; // SNDFILE
    std::optional<std::string> url_;
};

} // namespace dictation
