#pragma once
// A microphone for tests: start() answers as told, and the test pushes buffers itself, on the
// thread it likes.
#include "platform/AudioCapture.h"

#include <vector>

namespace platform {

class FakeAudioCapture final : public AudioCapture {
public:
    Opened answer{Status::ok, {}};
    int starts = 0;
    int stops = 0;

    Opened start(Buffers buffers) override {
        ++starts;
        if (answer.status != Status::ok) return answer;
        buffers_ = std::move(buffers);
        return answer;
    }
    void stop() override {
        if (buffers_) ++stops;
        buffers_ = nullptr;
    }
    bool running() const override { return static_cast<bool>(buffers_); }

    // Delivers one buffer as the capture thread would; nothing while stopped.
    void push(const std::vector<float>& samples) {
        if (buffers_) buffers_(samples.data(), samples.size());
    }

private:
    Buffers buffers_;
};

} // namespace platform
