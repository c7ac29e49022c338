#pragma once
// Six smoothed band levels of the sound the desktop plays, for the music bars. Runs only while
// asked (`want(true)` while a track plays with live audio on). The capture thread writes the
// levels under the lock; the views read them under it. A start overtaken by a stop, or by
// `want(false)`, ends its new stream as soon as it arrives: the meter never captures when
// nothing asked for it.
#include "music/Bands.h"
#include "platform/AudioMonitor.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace music {

class Meter {
public:
    explicit Meter(platform::AudioMonitor& monitor);
    ~Meter();
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    // Main thread.
    void want(bool on);
    // Any thread; zeroes the levels.
    void stop();

    bool isLive() const;
    bool isStarting() const;
    // Starting or running, read at once.
    bool busy() const;
    Bands::Levels read() const;

    // The pipeline of one buffer: new levels smoothed into the old ones. Capture thread.
    void process(Bands::Spectrum& spectrum, const void* samples, std::size_t bytes, std::uint64_t generation);

private:
    void start();
    void finishStart(std::unique_ptr<platform::AudioMonitor::Capture> capture, std::uint64_t generation,
                     const std::string& error);
    void ended(std::uint64_t generation);

    platform::AudioMonitor& monitor_;
    mutable std::mutex lock_;
    Bands::Levels levels_{};
    std::unique_ptr<platform::AudioMonitor::Capture> stream_;
    bool starting_ = false;
    bool running_ = false;
    std::uint64_t generation_ = 0; // each start and stop moves it on
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace music
