// The tidy runs on the main thread between the end of a take and the paste.
#include "dictation/Polish.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// About sixty words of ordinary dictation with a bit of everything the tidy handles.
const std::string take60 =
    "um so i think its going to rain tomorrow comma so we should of left earlier period "
    "send the report to john no wait to mary new line she wants the the numbers by friday "
    "question mark groceries number one eggs number two milk number three bread your welcome "
    "and i mean the deck looks alot better then before new paragraph talk to jon about kubernetes";

Polish::Vocab vocabulary(int n) {
    Polish::Vocab v = {
        {"jon", "Jon"}, {"deck", "Deck Pro"}, {"kubernetes", "Kubernetes"}, {"new york", "New York"}};
    for (int i = 0; static_cast<int>(v.size()) < n; ++i)
        v.emplace("term" + std::to_string(i), "Term" + std::to_string(i));
    return v;
}

std::string longTake(int words) {
    std::string out;
    int n = 0;
    while (n < words) {
        out += take60;
        out += ' ';
        n += 60;
    }
    return out;
}

void BM_CleanShortTake(benchmark::State& state) {
    const auto vocab = vocabulary(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(Polish::clean(take60, Polish::Style::prose, vocab));
}
BENCHMARK(BM_CleanShortTake)->Unit(benchmark::kMicrosecond);

void BM_CleanLongTake(benchmark::State& state) {
    const auto vocab = vocabulary(50);
    const std::string text = longTake(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Polish::clean(text, Polish::Style::prose, vocab));
}
BENCHMARK(BM_CleanLongTake)->Unit(benchmark::kMillisecond);

} // namespace
