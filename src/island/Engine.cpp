/*
 * Fans launch, ticks and settings changes out to services held by reference, which must outlive
 * the engine. `setShared` has to run before `shared` is used, and a hub must be attached before
 * ticks can sample agents.
 */
#include "island/Engine.h"

#include "island/Hub.h"
#include "island/services/Neighbours.h"

#include <cassert>

namespace {
Engine* sharedEngine = nullptr;
}

Engine::Engine(const services::Neighbours& neighbours, base::Scheduler& scheduler)
    : n_(neighbours), scheduler_(scheduler), crewSync_(scheduler) {}

Engine& Engine::shared() {
    assert(sharedEngine != nullptr);
    return *sharedEngine;
}

void Engine::setShared(Engine* engine) {
    // Takes no ownership: whoever owns the engine has to clear this with null before destroying
    // it.
    sharedEngine = engine;
}

void Engine::start() {
    // The store first, so its file is read before anything that may add to it.
    n_.shell.startStore();
    n_.context.start();
    n_.decodeWatch.start();
    n_.arrivals.refresh();
    n_.dictation.start();
    n_.intuition.start();
    n_.shell.startUpdates();
    // Crew sync is armed only if a code exists at launch; codes added later do not arm it here.
    if (!n_.crew.codes().empty()) crewSync_.start(crewSyncDelay, [this] { n_.crew.sync(); });
    n_.focus.updateGlow();
}

void Engine::tick(base::WallTime now) {
    // Counted before the parity test below, so the mic and camera are first polled on the second
    // tick.
    ++ticks_;
    n_.focus.tick(now);
    n_.awake.tick(now);
    // Every other tick: the mic and camera poll costs more than the rest.
    if (ticks_ % 2 == 0) n_.onAir.poll();
    if (hub_ != nullptr && hub_->config().agents) n_.agents.sample(false);
    n_.music.poll();
    n_.buddy.tick(now);
    n_.crew.tick(now);
}

void Engine::configChanged() {
    n_.arrivals.refresh();
    n_.focus.updateGlow();
}

LiveList Engine::lives() const {
    LiveList list;
    list.add(n_.dictation.live());
    list.add(n_.onAir.live());
    list.add(n_.focus.live());
    list.add(n_.watch.live());
    list.add(n_.arrivals.live());
    list.add(n_.awake.live());
    list.add(n_.music.live());
    return list;
}
