// What the shell does on the main thread when the user reaches for it: routing a long link, the
// tray menu's model when it opens (8 recipes, 50 desks, 5 crews), a hot-key press to its
// handler, and (on a display) grabbing the app's fourteen keys at launch.
#include "app/HotKeyCenter.h"
#include "app/MenuModel.h"
#include "app/Router.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeGlobalKeys.h"
#include "platform/x11/XcbGlobalKeys.h"
#include "shell/Recipe.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

void BM_RouteLongSetupAddress(benchmark::State& state) {
    // The part before the padding is 20 characters long, so the whole address is exactly 8192.
    const std::string raw = "tulo://setup/?x=1&c=" + std::string(8192 - 20, 'A');
    for (auto _ : state) {
        const Link link = Link::read(raw);
        benchmark::DoNotOptimize(link.value("c"));
    }
}
BENCHMARK(BM_RouteLongSetupAddress);

void BM_MenuModelOnOpening(benchmark::State& state) {
    MenuState s;
    // Recipes the config starts with are dropped, so the menu is built from exactly the eight
    // added here.
    s.config.recipes.clear();
    for (int i = 0; i < 8; ++i) {
        Recipe r;
        r.id = "r" + std::to_string(i);
        r.name = "Recipe " + std::to_string(i);
        r.symbol = "star.fill";
        s.config.recipes.push_back(r);
    }
    for (int i = 0; i < 50; ++i)
        s.desks.push_back({"desk-" + std::to_string(i), "Desk number " + std::to_string(i)});
    for (int i = 0; i < 5; ++i) {
        // Codes and boards are filled in step, CODE00 to CODE04 in both, so each crew code has a
        // board of the same code to go with it.
        s.crewCodes.push_back("CODE0" + std::to_string(i));
        s.boards.push_back({"CODE0" + std::to_string(i), "Crew " + std::to_string(i)});
    }
    s.crewName = "Ana";
    for (auto _ : state)
        benchmark::DoNotOptimize(menu::build(s));
}
BENCHMARK(BM_MenuModelOnOpening);

void BM_HotKeyPressToHandler(benchmark::State& state) {
    base::ManualScheduler clock;
    platform::FakeGlobalKeys keys;
    HotKeyCenter center(keys, clock);
    int runs = 0;
    center.registerKey(HotKeyID::toggle, KeyCode::space, HotKeyCenter::ctrlOpt, [&] { ++runs; });
    // This must name the same combination as the registration above, written there with the key
    // centre's own constants. If the two drift apart the handler is not reached, and only the
    // unchecked count in runs would tell.
    const platform::GlobalKeys::Key space{' ', platform::GlobalKeys::control | platform::GlobalKeys::alt};
    for (auto _ : state) {
        keys.press(space);
        // The manual clock does not run work by itself, so anything the press leaves due on it is
        // run here, inside the timed iteration.
        clock.runDue();
    }
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_HotKeyPressToHandler);

void BM_GrabTheKeyTableOnAnXServer(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    platform::XcbGlobalKeys keys;
    if (!keys.connected()) {
        state.SkipWithError("no X server");
        return;
    }
    // Fourteen characters, the first a space. sizeof also counts the closing NUL, hence the minus
    // one in both loops.
    const char table[] = " xfzcrjaep1234";
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < sizeof(table) - 1; ++i)
            benchmark::DoNotOptimize(
                keys.grab(i + 1, {static_cast<std::uint32_t>(table[i]),
                                  platform::GlobalKeys::control | platform::GlobalKeys::alt}));
        // The keys are released off the clock under the same ids, 1 to 14, so each iteration
        // starts with none of them held and only grabbing is timed.
        state.PauseTiming();
        for (std::uint32_t i = 0; i < sizeof(table) - 1; ++i)
            keys.ungrab(i + 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrabTheKeyTableOnAnXServer)->Unit(benchmark::kMillisecond);

} // namespace
