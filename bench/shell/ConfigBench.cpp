// The settings record is read at start-up and whenever a setup code is pasted or linked.
#include "shell/ConfigStore.h"
#include "shell/TuloConfig.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A full record: every member set, 8 recipes of four steps, pins for three apps, 200 words.
TuloConfig fullRecord() {
    TuloConfig c;
    c.accent = "#5BE3A0";
    c.focusMinutes = 50;
    c.recipes.clear();
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        c.recipes.push_back(
            {"recipe" + n,
             "Recipe " + n,
             "star.fill",
             {{"workspace", "Desk " + n}, {"app", "Notes"}, {"focus", "25"}, {"awake", "1.5"}}});
    }
    for (const char* app : {"com.apple.Safari", "com.google.Chrome", "com.microsoft.VSCode"}) {
        c.pins[app] = {{"New tab", "cmd+t"}, {"Reopen", "cmd+shift+t"}, {"Find", "cmd+f"}};
    }
    // Vocabulary is names and terms: 200 distinct entries of 6 to 12 characters.
    const char* terms[] = {"Kubernetes", "PostgreSQL", "Anthropic",  "Figma",   "Grafana",
                           "Nguyen",     "Dvořák",     "TypeScript", "Okonkwo", "Zürich"};
    for (int i = 0; i < 200; ++i)
        c.words.push_back(terms[i % 10] + std::to_string(i / 10));
    c.placement = "island";
    c.halo = "ember";
    return c;
}

// What start-up does: the stored bytes from the defaults, read into a record.
void BM_ReadSettingsRecord(benchmark::State& state) {
    base::MemoryDefaults defaults;
    ConfigStore::save(defaults, fullRecord());
    const auto size = defaults.data(ConfigStore::key)->size();
    for (auto _ : state) {
        auto config = ConfigStore::load(defaults);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadSettingsRecord);

// The same bytes through a JSON tree, for comparison.
void BM_ReadSettingsRecordViaTree(benchmark::State& state) {
    const std::string bytes = base::json::dump(fullRecord().toJson());
    for (auto _ : state) {
        auto json = base::json::parse(bytes);
        auto config = TuloConfig::fromJson(*json);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSettingsRecordViaTree);

void BM_FromSetupCode(benchmark::State& state) {
    const std::string code = fullRecord().setupCode();
    for (auto _ : state) {
        auto config = TuloConfig::fromSetupCode(code);
        benchmark::DoNotOptimize(config);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
}
BENCHMARK(BM_FromSetupCode);

// A pasted code at the size limit can pin shortcuts for tens of thousands of apps; saving the
// record it gives must stay linear in them.
void BM_SaveRecordWithManyPins(benchmark::State& state) {
    TuloConfig c;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        c.pins["app" + std::to_string(i)] = {};
    base::MemoryDefaults defaults;
    for (auto _ : state) {
        ConfigStore::save(defaults, c);
        benchmark::DoNotOptimize(defaults.data(ConfigStore::key));
    }
}
BENCHMARK(BM_SaveRecordWithManyPins)->Arg(1000)->Arg(70000)->Unit(benchmark::kMillisecond);

} // namespace
