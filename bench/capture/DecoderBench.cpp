// Budgets: a typical short copy (a sum, a unit, a time) under 20 µs median; a 20,000-character
// prose text under 2 ms.
#include "capture/ClipDecoder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace {

ClipDecoder::Context context() {
    using namespace std::chrono;
    return {sys_days{year{2023} / November / 14} + hours{12}, "America/Los_Angeles"};
}

void decodeText(benchmark::State& state, const std::string& text) {
    const auto ctx = context();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipDecoder::decode(text, ctx));
}

std::string prose(std::size_t characters) {
    static const std::string sentence =
        "The quick brown fox jumps over the lazy dog while the café owner counts 3 croissants. ";
    std::string out;
    while (out.size() + sentence.size() < characters)
        out += sentence;
    out.append(characters - out.size() - 1, 'a');
    out += '.';
    return out; // the only non-ASCII character is "é", so a few more bytes than characters
}

} // namespace

BENCHMARK_CAPTURE(decodeText, sum, std::string("$19.99 * 3"));
BENCHMARK_CAPTURE(decodeText, unit, std::string("5 km"));
BENCHMARK_CAPTURE(decodeText, time, std::string("3pm PT"));
BENCHMARK_CAPTURE(decodeText, cityTime, std::string("9:30 am in tokyo"));
BENCHMARK_CAPTURE(decodeText, timestamp, std::string("1700000000"));
BENCHMARK_CAPTURE(decodeText, colour, std::string("#FF5733"));
BENCHMARK_CAPTURE(decodeText, shortWords, std::string("see you at the meeting"));
BENCHMARK_CAPTURE(decodeText, prose20k, prose(19990));
