#pragma once
// The sound server's capture side: which sources record (microphones, and monitors that carry
// what the speakers play), who records from them, and their mute switches and channel volumes.
// The listing is a cache kept by the backend; reading it never blocks. Writes are answered
// later, on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class AudioDevices {
public:
    struct Channel {
        float volume = 1; // 1 is the server's normal volume
        bool settable = true;
    };
    struct Source {
        std::uint32_t index = 0;
        std::string name;
        bool monitor = false; // carries a sink's output: not a microphone
        bool muted = false;
        std::vector<Channel> channels;
    };
    // A recording stream.
    struct Stream {
        std::uint32_t index = 0;
        std::uint32_t source = 0;
        bool corked = false; // paused: records nothing
    };
    struct State {
        bool ready = false; // the first full listing has arrived
        std::vector<Source> sources;
        std::vector<Stream> streams;
    };
    using Done = std::function<void(bool ok)>;

    virtual ~AudioDevices() = default;
    virtual const State& state() const = 0;
    // Called on the main thread after the listing changed.
    virtual void setChanged(std::function<void()> changed) = 0;
    virtual void setMute(std::uint32_t source, bool mute, Done done) = 0;
    // One volume per channel, in the source's channel order.
    virtual void setVolume(std::uint32_t source, std::vector<float> volumes, Done done) = 0;
};

} // namespace platform
