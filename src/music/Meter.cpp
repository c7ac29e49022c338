/*
 * Opens and closes a capture of the system sound and folds its buffers into smoothed band levels.
 * Every start and stop takes a new generation number, and each callback brings the number of its
 * own start, so late results of an earlier run are recognised and dropped. One lock guards the
 * flags, the stream, the levels and the number, since buffers and readers may be on different
 * threads.
 */
#include "music/Meter.h"

#include "base/Log.h"

namespace music {

Meter::Meter(platform::AudioMonitor& monitor) : monitor_(monitor) {}

Meter::~Meter() {
    *alive_ = false;
    // Releases the stream while the lock and levels that `process` uses still exist.
    stop();
}

void Meter::want(bool on) {
    bool starting = false, running = false;
    {
        // Copies the flags and lets go of the lock, because `stop` takes the same non-recursive
        // mutex. A pending start counts as on, so repeated calls open no second capture.
        std::lock_guard guard(lock_);
        starting = starting_;
        running = running_;
    }
    if (starting || running) {
        if (!on) stop();
        return;
    }
    if (!on || !monitor_.available()) return;
    start();
}

void Meter::start() {
    std::uint64_t generation = 0;
    {
        // The number is taken before the monitor is asked, and the lock is free again by then, so
        // a callback may come at once.
        std::lock_guard guard(lock_);
        starting_ = true;
        generation = ++generation_;
    }
    // A fresh spectrum for each start keeps samples of an earlier run out of the new levels.
    auto spectrum = std::make_shared<Bands::Spectrum>();
    std::weak_ptr<bool> alive = alive_;
    monitor_.start(
        [this, spectrum, generation](const void* samples, std::size_t bytes) {
            process(*spectrum, samples, bytes, generation);
        },
        [this, alive, generation](std::unique_ptr<platform::AudioMonitor::Capture> capture,
                                  const std::string& error) {
            if (alive.lock()) finishStart(std::move(capture), generation, error);
        },
        [this, alive, generation] {
            if (alive.lock()) ended(generation);
        });
}

void Meter::finishStart(std::unique_ptr<platform::AudioMonitor::Capture> capture, std::uint64_t generation,
                        const std::string& error) {
    if (!capture) base::log("system audio unavailable: " + error);
    {
        std::lock_guard guard(lock_);
        // A failed start clears both flags too, so the next `want(true)` tries again.
        if (generation == generation_) {
            starting_ = false;
            running_ = capture != nullptr;
            stream_ = std::move(capture);
            return;
        }
    }
    // Stopped while starting: the new stream ends here, outside the lock.
    capture.reset();
}

void Meter::ended(std::uint64_t generation) {
    // Declared outside the locked block so that the stream is destroyed after the lock is
    // released; a teardown that waits for a running `process` would otherwise deadlock.
    std::unique_ptr<platform::AudioMonitor::Capture> gone;
    {
        std::lock_guard guard(lock_);
        if (generation != generation_ || !running_) return;
        gone = std::move(stream_);
        running_ = false;
    }
}

void Meter::stop() {
    std::unique_ptr<platform::AudioMonitor::Capture> gone;
    {
        std::lock_guard guard(lock_);
        gone = std::move(stream_);
        running_ = false;
        starting_ = false;
        levels_ = {};
        // Makes a pending start stale: if it began as 1, this makes the number 2, and
        // `finishStart` drops the capture arriving with 1.
        ++generation_;
    }
}

bool Meter::isLive() const {
    std::lock_guard guard(lock_);
    return running_;
}

bool Meter::isStarting() const {
    std::lock_guard guard(lock_);
    return starting_;
}

bool Meter::busy() const {
    std::lock_guard guard(lock_);
    return starting_ || running_;
}

Bands::Levels Meter::read() const {
    std::lock_guard guard(lock_);
    return levels_;
}

void Meter::process(Bands::Spectrum& spectrum, const void* samples, std::size_t bytes,
                    std::uint64_t generation) {
    // The analysis runs outside the lock, so readers wait only for the short smoothing loop.
    const auto next = spectrum.levels(samples, bytes);
    if (!next) return;
    std::lock_guard guard(lock_);
    // Drops a late buffer after a stop, which would otherwise raise the zeroed levels again.
    if (generation != generation_ || !running_) return;
    for (int i = 0; i < Bands::bandCount; ++i)
        levels_[i] = Bands::smooth(levels_[i], (*next)[i]);
}

} // namespace music
