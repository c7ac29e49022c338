// Mic, camera and keep-awake (budgets: OnAir's poll on the main thread under 10 us; one look
// through /proc under 10 ms on its worker, reported with the number of processes looked at;
// a mute acknowledged by a real PulseAudio server within 50 ms; Awake's tick under 1 us).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "onair/Awake.h"
#include "onair/CameraWatch.h"
#include "onair/OnAir.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakePowerInhibit.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/PulseAudioDevices.h"
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// Members are built top to bottom and destroyed in reverse. The engine takes the fakes and the
// clock, and the hub takes the members above it, so both have to stay below what they are given.
struct Rig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
};

void BM_OnAirPoll(benchmark::State& state) {
    Rig rig;
    platform::FakeAudioDevices devices;
    for (std::uint32_t i = 0; i < 6; ++i) {
        platform::AudioDevices::Source s;
        s.index = i;
        s.name = "source" + std::to_string(i);
        // Sources 0, 2 and 4 are monitors; 1, 3 and 5 are not.
        s.monitor = i % 2 == 0;
        s.channels = {{1, true}, {1, true}};
        devices.current.sources.push_back(s);
        // The last value is false only for i = 1: stream 101 on source 1, which is not a monitor.
        devices.current.streams.push_back({i + 100, i, i != 1}); // one records from a microphone
    }
    devices.current.ready = true;
    onair::OnAir air(onair::OnAir::Deps{rig.hub,
                                        rig.defaults,
                                        {},
                                        devices,
                                        rig.sounds,
                                        [] { return false; },
                                        [] { return false; },
                                        [] { return false; }});
    // Nothing changes the devices between polls, so every pass after the first sees the same lists
    // again.
    for (auto _ : state) {
        air.poll();
        benchmark::DoNotOptimize(air.live());
    }
}
BENCHMARK(BM_OnAirPoll);

void BM_ProcLook(benchmark::State& state) {
    // Counted once, before the timed loop; processes may come and go during the looks, so the
    // number is approximate.
    const auto processes = QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs).size();
    for (auto _ : state)
        benchmark::DoNotOptimize(onair::scanForCamera("/proc", "/dev/video", getpid()));
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_ProcLook)->Unit(benchmark::kMillisecond);

void BM_MuteAcknowledged(benchmark::State& state) {
    testing_support::PulseRig pulse;
    // The source is added only when the server came up, and a negative index counts as failure
    // too.
    if (!pulse.ok() || pulse.addSource("mic_a") < 0) {
        state.SkipWithError("no PulseAudio server could be started");
        return;
    }
    platform::PulseAudioDevices devices;
    testing_support::PulseRig::waitUntil([&] { return devices.state().ready; });
    std::uint32_t index = 0;
    for (const auto& s : devices.state().sources)
        if (s.name == "mic_a") index = s.index;
    bool on = false;
    for (auto _ : state) {
        // Flipping each time makes every request a change: the first mutes, the second unmutes.
        on = !on;
        bool answered = false;
        QElapsedTimer t;
        t.start();
        devices.setMute(index, on, [&](bool) { answered = true; });
        // The answer arrives through the event loop, so it must be pumped here. Waiting also keeps
        // the flag, captured by reference, alive until the callback has run.
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Manual time is in seconds: 5,000,000 ns becomes 0.005, reported as 5 ms.
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_MuteAcknowledged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_AwakeTick(benchmark::State& state) {
    Rig rig;
    platform::FakePowerInhibit power;
    onair::Awake awake(onair::Awake::Deps{rig.hub, rig.clock, power});
    awake.start(2);
    power.answer(true);
    // Read once from a clock nobody advances, so every tick is handed the same moment.
    const auto now = rig.clock.now();
    for (auto _ : state)
        awake.tick(now);
}
BENCHMARK(BM_AwakeTick);

} // namespace

// The application object has to exist before the benchmarks run, because the mute one pumps its
// events.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
