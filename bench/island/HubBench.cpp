// The hub's hot paths: the one-second tick with every neighbour a stand-in, the live-item reads
// the views make on every frame, a held press sliding over the recipe strip and scroll events
// (each with the heap allocations it makes), and the Now tab's model refresh.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "island/NowModel.h"
#include "island/services/StandIns.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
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

struct GestureRig : Rig {
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    std::unique_ptr<Hub> hub;
    GestureRig() {
        IslandGeometry g;
        g.cut = {200, 32};
        hub = std::make_unique<Hub>(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                                              [g](const std::string&) { return g; }});
        hub->setRootWidth(1000);
    }
};

// Motion of a press holding the strip open, across two tiles and back.
void BM_PressChangedOverTheStrip(benchmark::State& state) {
    GestureRig rig;
    rig.hub->pressChanged({500, 20}, {500, 20});
    rig.clock.advance(Hub::holdDelay);
    const QPointF start{500, 20};
    const QPointF path[] = {{260, 80}, {300, 90}, {420, 90}, {560, 90}};
    long calls = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        rig.hub->pressChanged(path[calls % 4], start);
        ++calls;
    }
    state.counters["allocs/event"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_PressChangedOverTheStrip);

// Small sideways deltas that never sum to a step.
void BM_Scrolled(benchmark::State& state) {
    GestureRig rig;
    long calls = 0;
    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.hub->scrolled(calls % 2 ? 3 : -3, 0, false));
        ++calls;
    }
    state.counters["allocs/event"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_Scrolled);

// The Now tab with six live items and five recipes: a refresh that changes something, and the
// tick's refresh that changes nothing (and so tells no view to redraw).
void BM_NowModelRefresh(benchmark::State& state) {
    GestureRig rig;
    auto& f = rig.fakes;
    f.dictation.item = testing_support::liveItem("dictation", 120);
    f.onAir.item = testing_support::liveItem("onair", 100);
    f.focus.item = testing_support::liveItem("focus", 50);
    f.watch.item = testing_support::liveItem("watch", 40);
    f.arrivals.item = testing_support::liveItem("incoming", 30);
    f.awake.item = testing_support::liveItem("awake", 10);
    f.context.appNameValue = "Firefox";
    rig.hub->update([](TuloConfig& c) {
        c.recipes.clear();
        for (int i = 0; i < 5; ++i)
            c.recipes.push_back(Recipe{"id", "Recipe " + std::to_string(i), "bolt", {}});
    });
    NowModel model(*rig.hub);
    const bool changing = state.range(0) != 0;
    long calls = 0;
    const int before = model.changes();
    for (auto _ : state) {
        if (changing) f.context.appNameValue = calls % 2 ? "Firefox" : "Files";
        model.refresh();
        ++calls;
    }
    state.counters["redraws/refresh"] =
        static_cast<double>(model.changes() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_NowModelRefresh)->Arg(0)->Arg(1);

} // namespace
