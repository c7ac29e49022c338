// The hub's hot paths: the one-second tick with every neighbour a stand-in, and the live-item
// reads the views make on every frame, with the heap allocations each makes.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

struct Rig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
};

void BM_TickWithStandIns(benchmark::State& state) {
    Rig rig;
    services::StandIns standIns;
    Engine engine(standIns.neighbours(), rig.clock);
    Hub hub(Hub::Deps{rig.clock, rig.defaults, engine, standIns.neighbours(), rig.sounds, rig.haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    standIns.attach(hub);
    for (auto _ : state)
        rig.clock.advance(1.0); // one tick, and the scheduler re-arming it
    state.counters["ticks"] = static_cast<double>(engine.ticks());
}
BENCHMARK(BM_TickWithStandIns);

void BM_LiveReads(benchmark::State& state) {
    Rig rig;
    testing_support::FakeNeighbours fakes;
    const int items = static_cast<int>(state.range(0));
    const bool longTexts = state.range(1) != 0;
    auto make = [&](const char* id, int priority) {
        LiveItem item = testing_support::liveItem(id, priority);
        if (longTexts) item.detail = "a detail long enough to live on the heap";
        return item;
    };
    if (items > 0) fakes.dictation.item = make("dictation", 120);
    if (items > 1) fakes.music.item = make("music", 5);
    if (items > 2) fakes.focus.item = make("focus", 50);
    Engine engine(fakes.neighbours, rig.clock);
    Hub hub(Hub::Deps{rig.clock, rig.defaults, engine, fakes.neighbours, rig.sounds, rig.haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    long calls = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        auto lives = hub.lives();
        benchmark::DoNotOptimize(lives);
        auto current = hub.currentLive();
        benchmark::DoNotOptimize(current);
        ++calls;
    }
    // Per read of lives plus currentLive; with long texts each gathered item copies its detail.
    state.counters["allocs/read"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_LiveReads)->Args({0, 0})->Args({3, 0})->Args({3, 1});

} // namespace
