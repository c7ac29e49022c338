#pragma once
// The fan-out point: starts the long-lived services in a fixed order at launch, ticks them once a
// second from the hub's timer, re-arms the ones that follow the settings, and gathers the live
// items the island shows. It owns nothing but a tick counter; the services own their state.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"

#include <cstdint>

class Hub;
namespace services {
struct Neighbours;
}

class Engine {
public:
    Engine(const services::Neighbours& neighbours, base::Scheduler& scheduler);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& shared();
    static void setShared(Engine* engine);

    // The hub whose settings the tick reads; the hub attaches itself when it is made.
    void attach(const Hub& hub) { hub_ = &hub; }

    void start();
    void tick(base::WallTime now);
    void configChanged();
    // Dictation, mic and camera, focus, jobs, arrivals, keep-awake, music: the tie-break order.
    LiveList lives() const;

    std::int64_t ticks() const { return ticks_; }

    static constexpr double crewSyncDelay = 6.0;

private:
    const services::Neighbours& n_;
    base::Scheduler& scheduler_;
    const Hub* hub_ = nullptr;
    std::int64_t ticks_ = 0;
    base::Timer crewSync_;
};
