// Smart mode's hot paths against their budgets: an app switch with the cool-down gate asked and
// refusing, as in a burst of switches after an offer (5 us), and the desk guess over 50 desks
// with a year of habits (24 hours of each desk) at hand (50 us).
#include "ai/Intuition.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Workspace.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

struct World {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    services::StandIns standIns;
    platform::FakeSounds sounds;
    platform::NoHaptics haptics;
    Engine engine{standIns.neighbours(), clock};
    Hub hub{Hub::Deps{clock, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    const services::Neighbours& n = standIns.neighbours();
    ai::Intuition smart{ai::Intuition::Deps{clock,
                                            defaults,
                                            hub,
                                            n.context,
                                            n.focus,
                                            n.agents,
                                            n.explainer,
                                            n.desks,
                                            n.recipes,
                                            n.onAir,
                                            [] { return std::vector<Workspace>{}; },
                                            {},
                                            {},
                                            "com.dorvent.tulo",
                                            [] { return std::string("UTC"); },
                                            {}}};
    World() {
        hub.update([](TuloConfig& c) { c.intelligent = true; });
    }
};

void activatedWithMay(benchmark::State& state, const std::string& app) {
    World w;
    // The burst's offer is made (and its cool-downs used up) and ten more switches are held before
    // timing starts, so every timed switch asks the gate.
    for (int i = 0; i < 20; ++i)
        w.smart.activated(i % 2 ? app : "org.gnome.Terminal", "App");
    w.hub.dismissAlert();
    base::WallTime at = w.clock.now();
    for (auto _ : state) {
        at += std::chrono::milliseconds(1); // the 40-minute cool-down outlasts any run
        w.clock.setWall(at);
        w.smart.activated(app, "App");
    }
    if (w.smart.switchCount() < intuition::switchBurst) state.SkipWithError("the gate was never asked");
}

void BM_ActivatedPlainApp(benchmark::State& state) {
    activatedWithMay(state, "org.mozilla.firefox");
}
BENCHMARK(BM_ActivatedPlainApp);

void BM_ActivatedPeekApp(benchmark::State& state) {
    activatedWithMay(state, "com.tinyspeck.slackmacgap");
}
BENCHMARK(BM_ActivatedPeekApp);

void BM_GuessDesk50(benchmark::State& state) {
    std::vector<Workspace> desks(50);
    intuition::Habits habits;
    for (std::size_t i = 0; i < desks.size(); ++i) {
        desks[i].id = "5C1A0D3E-0000-4000-8000-" + std::to_string(100000000000 + i);
        desks[i].name = "Desk " + std::to_string(i);
        for (int h = 0; h < 24; ++h)
            habits[intuition::habitKey(desks[i].id, h)] = std::int64_t((i * 7 + std::size_t(h)) % 5);
    }
    int hour = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(intuition::guessDesk(desks, habits, hour));
        hour = (hour + 1) % 24;
    }
}
BENCHMARK(BM_GuessDesk50);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
