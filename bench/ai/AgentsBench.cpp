// The AI row's and the shortcuts' hot paths against their budgets: the services to offer, read
// on every redraw of the row, with the desktop-app lookups warm (20 us for the four rows), a new
// chat's address for a 1500-character prompt (50 us), and a tick's sample while the app in
// front is no browser (1 us).
#include "ai/Agents.h"
#include "ai/DesktopApps.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/fake/FakeSounds.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

const char* table = R"({"command": {"usual": ["control"], "terminal": ["control", "shift"]}, "apps": [
  {"id": "com.anthropic.claudefordesktop", "wmClass": ["Claude"], "desktop": ["claude-desktop", "claude"]},
  {"id": "com.openai.chat", "wmClass": ["ChatGPT"], "desktop": ["chatgpt"]},
  {"id": "ai.perplexity.mac", "wmClass": ["Perplexity"], "desktop": ["perplexity"]}]})";

struct World {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    services::StandIns standIns;
    platform::FakeSounds sounds;
    platform::NoHaptics haptics;
    Engine engine{standIns.neighbours(), clock};
    Hub hub{Hub::Deps{clock, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    platform::IdentityTable identities = *platform::IdentityTable::parse(table);
    DesktopApps apps{identities};
    Agents agents{Agents::Deps{hub,
                               clock,
                               defaults,
                               [] { return std::string("org.gnome.TextEditor"); },
                               standIns.browsers(),
                               {},
                               standIns.neighbours().keys,
                               [] { return false; },
                               [this](const std::string& id) { return apps.installed(id); },
                               {},
                               {}}};
};

void BM_Shown(benchmark::State& state) {
    World w;
    benchmark::DoNotOptimize(w.agents.shown()); // the lookups warm
    for (auto _ : state)
        benchmark::DoNotOptimize(w.agents.shown());
}
BENCHMARK(BM_Shown)->Unit(benchmark::kMicrosecond);

void BM_NewChatOf1500Characters(benchmark::State& state) {
    std::string prompt;
    while (prompt.size() < 1500)
        prompt += "Why does \u00E9 fail? ";
    prompt.resize(1500);
    const Agent& claude = *Agent::byId("claude");
    for (auto _ : state)
        benchmark::DoNotOptimize(claude.newChat(prompt));
}
BENCHMARK(BM_NewChatOf1500Characters)->Unit(benchmark::kMicrosecond);

void BM_SampleWithoutABrowserInFront(benchmark::State& state) {
    World w;
    for (auto _ : state)
        w.agents.sample(false);
}
BENCHMARK(BM_SampleWithoutABrowserInFront)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
