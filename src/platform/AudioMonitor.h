#pragma once
// The mix the desktop is playing, as 48 kHz mono 32-bit float buffers on a capture thread of
// the backend's own: the source of the music bars' live levels.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class AudioMonitor {
public:
    // Stops its stream when destroyed; after that no buffer arrives.
    class Capture {
    public:
        virtual ~Capture() = default;
    };
    // On the capture thread, one call per buffer the server hands over.
    using Buffer = std::function<void(const void* samples, std::size_t bytes)>;
    // On the main thread: the stream was started (a capture) or could not be (none, with why).
    using Started = std::function<void(std::unique_ptr<Capture>, const std::string& error)>;
    // On the main thread: a running stream ended without being asked to.
    using Ended = std::function<void()>;

    virtual ~AudioMonitor() = default;
    // Pre-flight only, never blocking: whether a sound server is there to ask.
    virtual bool available() const = 0;
    virtual void start(Buffer buffer, Started started, Ended ended) = 0;
};

// A desktop without a sound server: never available.
class NoAudioMonitor final : public AudioMonitor {
public:
    bool available() const override { return false; }
    void start(Buffer, Started started, Ended) override { started(nullptr, "no sound server"); }
};

} // namespace platform
