// The permissions window's once-a-second refresh: the main thread's CPU time for one look at
// the desktop (the accessibility bus asked, the sound server asked on its own thread, the
// folders listed on a worker) and the model's refresh that follows, on this machine's session
// bus and sound server; the running apps' snapshot each look takes on the main thread (X11); and
// the refresh alone on a scripted desktop. Budget: under 1 ms of the main thread a second.
#include "automation/AppTable.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakePermissionProbe.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/DesktopPermissionProbe.h"
#include "platform/x11/XcbApps.h"
#include "setup/Setup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct World {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    testing_support::FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};

    std::unique_ptr<setup::Setup> make(platform::PermissionProbe& probe) {
        return std::make_unique<setup::Setup>(
            setup::Setup::Deps{clock, defaults, probe, hub, fakes.context, {}, {}, {}, {}});
    }
};

void RefreshOnScriptedDesktop(benchmark::State& state) {
    World w;
    platform::FakePermissionProbe probe;
    probe.running = {"com.spotify.client", "com.google.Chrome"};
    probe.automationCodes = {{"com.spotify.client", 0}, {"com.google.Chrome", 0}};
    auto model = w.make(probe);
    bool flip = false;
    for (auto _ : state) {
        // Something changes every time, so each refresh also publishes.
        probe.micValue = (flip = !flip) ? platform::PermissionProbe::Status::authorized
                                        : platform::PermissionProbe::Status::denied;
        model->refresh();
        benchmark::DoNotOptimize(model->states());
    }
}
BENCHMARK(RefreshOnScriptedDesktop);

// The main thread's CPU time of one look and the refresh after it.
double tick(platform::DesktopPermissionProbe& probe, setup::Setup& model) {
    bool done = false;
    const double start = threadSeconds();
    probe.look([&] {
        model.refresh();
        done = true;
    });
    // Sleeps until the next event (the look's own deadline ends it within 1 s at most).
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return threadSeconds() - start;
}

// One tick as the open window runs it, on the real desktop probe while watched; the time is the
// main thread's CPU time from the look's start to the refresh after its answers.
void LookAndRefreshOnThisDesktop(benchmark::State& state) {
    World w;
    platform::DesktopPermissionProbe probe{
        platform::DesktopPermissionProbe::Deps{[] { return std::vector<std::string>{"com.spotify.client"}; },
                                               [] { return std::vector<std::string>{}; },
                                               {},
                                               {}}};
    auto model = w.make(probe);
    probe.watch(true);
    // The window's first look connects to the sound server and the X server; the second case
    // measures that.
    const double first = tick(probe, *model);
    for (auto _ : state)
        state.SetIterationTime(tick(probe, *model));
    state.counters["first_us"] = first * 1e6;
    probe.watch(false);
}
BENCHMARK(LookAndRefreshOnThisDesktop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);

// The running apps as each look reads them, from the X server of DISPLAY (one snapshot).
void RunningAppsOnThisDisplay(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    platform::XcbApps apps{automation::appTable(), [](std::uint32_t) { return false; }, "com.dorvent.tulo"};
    for (auto _ : state) {
        std::vector<std::string> ids;
        for (const platform::ListedApp& a : apps.runningApps())
            if (!a.bundleID.empty()) ids.push_back(a.bundleID);
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(RunningAppsOnThisDisplay)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
