#pragma once
// What the island and the shell use of music and mic: the microphone and camera state with mute
// everywhere, keep-awake and now playing.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"

#include <optional>

namespace services {

class OnAir {
public:
    virtual ~OnAir() = default;
    virtual bool camera() const = 0;
    virtual bool mic() const = 0;
    virtual bool muted() const = 0;
    virtual void poll() = 0;
    virtual void toggleMute() = 0;
    // Mutes (true) or unmutes every microphone; nothing when it already is so.
    virtual void setMuted(bool on) = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

class Awake {
public:
    virtual ~Awake() = default;
    // `hours` absent: until stopped.
    virtual void start(std::optional<double> hours) = 0;
    virtual void stop(bool silent) = 0;
    virtual void tick(base::WallTime now) = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

class Music {
public:
    virtual ~Music() = default;
    virtual bool hasTrack() const = 0;
    virtual bool showsLyricStrip() const = 0;
    // Does nothing while the music setting is off or a poll is running.
    virtual void poll() = 0;
    virtual std::optional<LiveItem> live() const = 0;
};

} // namespace services
