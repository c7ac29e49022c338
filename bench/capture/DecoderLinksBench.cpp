// Error detection runs on every outside copy, and the link, JSON and word-count detectors on
// every copy still undecided, all on the main thread. The error inputs are single long lines
// shaped to make a backtracking matcher of the same rules take quadratic or worse time.
#include "capture/ClipDecoder.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string repeated(const std::string& piece, std::size_t length) {
    std::string s;
    while (s.size() + piece.size() <= length)
        s += piece;
    return s;
}

// File "…", line without a number, over and over: each quote is a new place to try.
void LooksLikeErrorFileFrameLine(benchmark::State& state) {
    std::string text = "File \"";
    text += repeated("\", line x", 19990);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::looksLikeError(text));
}
BENCHMARK(LooksLikeErrorFileFrameLine)->Unit(benchmark::kMicrosecond);

// path:1:1:1:… with no " error" at the end: every colon is a candidate split.
void LooksLikeErrorDiagnosticLine(benchmark::State& state) {
    std::string text = "a";
    text += repeated(":1", 19998);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::looksLikeError(text));
}
BENCHMARK(LooksLikeErrorDiagnosticLine)->Unit(benchmark::kMicrosecond);

// One message line, then one indented frame line of "(" and ":1:1" with no closing bracket.
void LooksLikeErrorIndentedFrameLine(benchmark::State& state) {
    std::string text = "Something broke\n  at f ";
    text += repeated("(:1:1", 19970);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::looksLikeError(text));
}
BENCHMARK(LooksLikeErrorIndentedFrameLine)->Unit(benchmark::kMicrosecond);

// About 1 MB of records with every kind of value.
void JsonOneMegabyte(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; text.size() < 1'000'000; ++i) {
        if (i) text += ",";
        text +=
            R"({"id":)" + std::to_string(i) + R"(,"name":"item \u00e9 )" + std::to_string(i) +
            R"(","price":12.50,"big":123456789012345678901234567890,"tags":["a","b"],"ok":true,"none":null})";
    }
    text += "]";
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::json(text));
}
BENCHMARK(JsonOneMegabyte)->Unit(benchmark::kMillisecond);

void LinkWithTrackers(benchmark::State& state) {
    const std::string text =
        "https://shop.example.com/products/shoes/running?id=42&color=blue&utm_source=news"
        "&utm_medium=email&utm_campaign=spring&fbclid=IwAR0abc&q=a%2Bb#reviews";
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::link(text));
}
BENCHMARK(LinkWithTrackers);

void TextStatsLongText(benchmark::State& state) {
    const std::string text = repeated("lorem ipsum dolor sit amet ", 20000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::textStats(text));
}
BENCHMARK(TextStatsLongText)->Unit(benchmark::kMicrosecond);

} // namespace
