// A tap on the fit card up to the refit: the stored value, the island's geometry computed again
// from the screens and the stored fit, and the card's values. The window is not part of it.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/FitCalibration.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSounds.h"
#include "platform/fake/FakeWindowStack.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FitNudgeToRefit(benchmark::State& state) {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    platform::FakeScreens screens;
    platform::FakeWindowStack stack;
    testing_support::FakeNeighbours fakes;
    platform::ScreenDescription s;
    s.frame = {0, 0, 1920, 1080};
    s.visibleFrame = {0, 0, 1920, 1042};
    s.safeAreaTop = 38;
    s.auxiliaryTopLeftArea = geo::Rect{0, 1042, 860, 38};
    s.auxiliaryTopRightArea = geo::Rect{1060, 1042, 860, 38};
    screens.list = {s};
    screens.main = 0;
    Engine engine(fakes.neighbours, clock);
    Hub hub(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [&](const std::string& placement) {
                          GeometryInputs in;
                          in.screens = screens.list;
                          in.mainIndex = screens.main;
                          in.fit = IslandFit::read(defaults);
                          return IslandGeometry::current(placement, in);
                      }});
    hub.update([](TuloConfig& c) { c.placement = "island"; });
    int refits = 0;
    hub.onLayout = [&] { ++refits; };
    FitCalibration fit(FitCalibration::Deps{hub, defaults, haptics, screens, stack});
    double step = 1;
    for (auto _ : state) {
        fit.nudge(QStringLiteral("w"), step);
        step = -step; // back and forth, so the width stays put
        haptics.performed.clear();
    }
    benchmark::DoNotOptimize(fit.w());
    state.counters["refits"] = refits;
}
BENCHMARK(BM_FitNudgeToRefit);

} // namespace
