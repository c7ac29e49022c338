// Main-thread work of one outside copy, from the clipboard's answer to the alert on screen: the
// history's record, the setup-code check, the decoder and the alert (budget 2 ms for a short
// copy). A 1 MB copy's main-thread share (the decode runs on a worker; budget 5 ms).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "capture/Clips.h"
#include "capture/DecodeWatch.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/fake/FakeClipboardReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Clipboard.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

struct World {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    services::StandIns standIns;
    platform::FakeSounds sounds;
    platform::NoHaptics haptics;
    platform::FakePasteboard board;
    platform::FakeClipboardReader reader;
    Engine engine{standIns.neighbours(), clock};
    Hub hub{Hub::Deps{clock, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    // The name is fixed, so every World uses the same directory.
    std::string dir = std::filesystem::temp_directory_path().string() + "/tulo-bench-clips";
    Clips clips{Clips::Deps{clock, haptics, standIns.neighbours().keys, standIns.neighbours().context,
                            standIns.neighbours().intuition, hub, dir}};
    DecodeWatch watch{DecodeWatch::Deps{clock,
                                        board,
                                        reader,
                                        clips,
                                        standIns.neighbours().context,
                                        standIns.neighbours().intuition,
                                        hub,
                                        {},
                                        {},
                                        [] { return std::string("UTC"); },
                                        // off the main thread: not measured here
                                        [](auto, auto) {}}};
    // The fake board is installed before the watch starts. The pointer is global to Clipboard, so
    // only one World should be alive at a time.
    World() {
        Clipboard::usePasteboard(&board);
        watch.start();
    }
    // Runs before the members are destroyed, so Clipboard is not left pointing at a board that is
    // gone.
    ~World() { Clipboard::usePasteboard(nullptr); }

    // Brings a copy up to the point where the reader is asked, and leaves the answer to the
    // caller. The text has to be in the reader first; the board's own "x" only announces a plain
    // text copy. Advancing by `settle` lets the watch's delay run out without real waiting.
    void copy(const std::string& text) {
        reader.contents.ok = true;
        reader.contents.text = text;
        board.simulateCopy({{"text/plain", "x"}});
        clock.advance(DecodeWatch::settle);
    }
};

// Everything up to the clipboard's answer is paused, so the timing starts at answer() and covers
// what it runs on this thread.
void copyToAlert(benchmark::State& state, const std::string& text) {
    World w;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clears the alert of the previous round, so that it is not still up when the next copy
        // arrives.
        w.hub.dismissAlert();
        w.clock.advance(1);
        // Rounds 0, 1, 2 copy "text", "text " and "text": neighbours always differ by the trailing
        // space.
        w.copy(text + (n++ % 2 ? " " : "")); // not a repeat of the last entry
        state.ResumeTiming();
        w.reader.answer();
        benchmark::DoNotOptimize(w.hub.alert());
    }
}

void BM_ShortSum(benchmark::State& state) {
    copyToAlert(state, "12.5 * 4 + 7");
}
BENCHMARK(BM_ShortSum)->Unit(benchmark::kMicrosecond);

void BM_ZonedTime(benchmark::State& state) {
    copyToAlert(state, "3pm Tokyo");
}
BENCHMARK(BM_ZonedTime)->Unit(benchmark::kMicrosecond);

void BM_OneMegabyteText(benchmark::State& state) {
    // The piece is 27 bytes, so the loop stops after 38,837 of them at 1,048,599 bytes, just past
    // 1 MB.
    std::string text;
    while (text.size() < 1024 * 1024)
        text += "lorem ipsum dolor sit amet ";
    copyToAlert(state, text);
}
BENCHMARK(BM_OneMegabyteText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
