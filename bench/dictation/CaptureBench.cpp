// The capture thread's work for each 1024-frame buffer (the level, the hand-over to recognition
// and the write to the take's recording), and what the recogniser's first load costs.
#include "dictation/Feed.h"
#include "dictation/TakeRules.h"
#include "platform/x11/SphinxRecognizer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<float> tone(std::size_t frames) {
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = 0.3f * float(std::sin(2 * 3.14159265 * 440 * double(i) / 16000));
    return s;
}

// What the recogniser's queue costs the capture thread: an append that only counts.
struct CountingRequest final : platform::SpeechRequest {
    std::size_t frames = 0;
    void append(const float*, std::size_t n) override { frames += n; }
    void endAudio() override {}
    void cancel() override {}
};

void BM_CaptureBuffer(benchmark::State& state) {
    char dir[] = "/tmp/tulo-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return state.SkipWithError("no folder");
    dictation::Feed feed;
    feed.startRecording(dir);
    auto request = std::make_shared<CountingRequest>();
    feed.set(request);
    const auto buffer = tone(1024);
    double level = 0;
    for (auto _ : state) {
        feed.append(buffer.data(), buffer.size());
        level += TakeRules::level(buffer.data(), buffer.size());
    }
    benchmark::DoNotOptimize(level);
    feed.stopRecording(false);
    ::rmdir(dir);
}
BENCHMARK(BM_CaptureBuffer);

// The same with the real recogniser's queue behind the feed (its worker decodes meanwhile).
void BM_CaptureBufferIntoSphinx(benchmark::State& state) {
    platform::SphinxRecognizer speech;
    if (!speech.available()) return state.SkipWithError("no model");
    dictation::Feed feed;
    feed.set(speech.start({}, [](const platform::SpeechResult&) {}));
    const auto buffer = tone(1024);
    for (auto _ : state)
        feed.append(buffer.data(), buffer.size());
}
BENCHMARK(BM_CaptureBufferIntoSphinx)->Iterations(200);

long residentKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

// The first take's cost: loading the decoder (timed until its first answer) and the resident
// memory it adds to the app.
void BM_DecoderLoad(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKb();
        platform::SphinxRecognizer speech;
        if (!speech.available()) return state.SkipWithError("no model");
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        auto r = speech.start({}, [&](const platform::SpeechResult& res) {
            if (!res.final) return;
            std::lock_guard g(m);
            done = true;
            cv.notify_one();
        });
        const auto second = tone(1600);
        r->append(second.data(), second.size());
        r->endAudio();
        std::unique_lock g(m);
        cv.wait_for(g, std::chrono::seconds(30), [&] { return done; });
        state.counters["decoderMB"] = double(residentKb() - before) / 1024;
    }
}
BENCHMARK(BM_DecoderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
