#pragma once
// The microphone through PulseAudio (PipeWire serves the same API): the default source, unless
// it is a sink's monitor (that is the system's sound, not a microphone), recorded at 16 kHz mono
// float on the client library's own thread, handed on in buffers of 1024 frames. The server is
// reached only while capturing, so an idle app holds no connection.
#include "platform/AudioCapture.h"

#include <mutex>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace platform {

class PulseCapture final : public AudioCapture {
public:
    PulseCapture() = default;
    ~PulseCapture() override;
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    Opened start(Buffers buffers) override;
    void stop() override;
    bool running() const override { return stream_ != nullptr; }

    // Capture thread: what the server gave, cut into whole buffers.
    void read(std::size_t bytes);

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Buffers buffers_;
    std::vector<float> pending_;
};

} // namespace platform
