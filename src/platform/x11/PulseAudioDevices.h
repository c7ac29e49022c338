#pragma once
// The capture side of a PulseAudio (or PipeWire-Pulse) server, kept on libpulse's own thread: it
// subscribes to sources, recording streams and the server, keeps the listing there and posts a
// copy to the main thread after each change. Writes are sent from the calling thread under the
// loop's lock and answered on the main thread. A lost server is retried every 2 s.
#include "platform/AudioDevices.h"

#include <QObject>
#include <memory>

namespace platform {

class PulseAudioDevices final : public QObject, public AudioDevices {
    Q_OBJECT
public:
    explicit PulseAudioDevices(QObject* parent = nullptr);
    ~PulseAudioDevices() override;

    const State& state() const override { return state_; }
    void setChanged(std::function<void()> changed) override { changed_ = std::move(changed); }
    void setMute(std::uint32_t source, bool mute, Done done) override;
    void setVolume(std::uint32_t source, std::vector<float> volumes, Done done) override;

    struct Loop; // the libpulse side

private:
    void take(State state);

    State state_;
    std::function<void()> changed_;
    std::unique_ptr<Loop> loop_;
};

} // namespace platform
