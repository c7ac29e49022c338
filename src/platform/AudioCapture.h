#pragma once
// The microphone: the default input at 16 kHz, mono, 32-bit float, in buffers of 1024 frames,
// delivered on a capture thread of the backend's own. Opened and stopped on the main thread.
#include <cstddef>
#include <functional>
#include <string>

namespace platform {

class AudioCapture {
public:
    static constexpr int sampleRate = 16000;
    static constexpr std::size_t framesPerBuffer = 1024;

    enum class Status { ok, noMicrophone, failed };
    struct Opened {
        Status status = Status::failed;
        std::string error; // the sound server's words when it failed
    };
    // Runs on the capture thread for every buffer; it must not block.
    using Buffers = std::function<void(const float* samples, std::size_t frames)>;

    virtual ~AudioCapture() = default;
    // Starts capturing into `buffers` (a running capture is stopped first).
    virtual Opened start(Buffers buffers) = 0;
    // Stops; once it returns no buffer is delivered any more.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

} // namespace platform
