// Budgets: recognition's first use (thread start and engine init) under 200 ms once; a
// 1200x300 two-line picture under 100 ms with process CPU no more than 1.1x wall, light on dark
// under 110 ms; resident memory grows by at most 40 MB, and only after first use. A PDF of five
// 1920x1080 screenshots under 400 ms on the worker and under 5 ms on the main thread (the call,
// then the new tray item, the sheet and the sound once the worker is done).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "capture/Lens.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakePdfReader.h"
#include "platform/fake/FakeSounds.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/x11/TesseractRecognizer.h"
#include "shell/Store.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

// Baselines at 110 and 220 keep the two 56-pixel lines apart. The font is sized in pixels, not
// points, so the glyphs don't grow or shrink with the screen's DPI. Drawing text needs the
// QGuiApplication that main creates.
QImage twoLines(QColor ink, QColor paper) {
    QImage image(1200, 300, QImage::Format_RGB32);
    image.fill(paper);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(56);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(60, 110, QStringLiteral("Quick brown fox"));
    p.drawText(60, 220, QStringLiteral("jumps over 42 dogs"));
    return image;
}

// The kernel gives VmRSS in kB, so 51200 is returned as 50. Where the file or the entry is absent
// the result is 0, and every growth figure computed from it is then 0 too.
double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        // Drops the rest of the line, so the next word read is again a label and not a value.
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// A new recognizer in each round makes every round pay for its own start, unlike `recognize`
// below, which keeps one.
void BM_FirstUse(benchmark::State& state) {
    const QImage image = twoLines(Qt::black, Qt::white);
    double grown = 0;
    for (auto _ : state) {
        const double before = residentMB();
        platform::TesseractRecognizer recognizer;
        state.counters["idle_MB"] = residentMB() - before; // nothing before first use
        benchmark::DoNotOptimize(recognizer.recognize(image, 0));
        // The largest growth is kept: rounds of 30, 2 and 1 MB report 30, where the last round
        // alone would report 1.
        grown = std::max(grown, residentMB() - before); // later rounds reuse what the first mapped
    }
    state.counters["grown_MB"] = grown;
}
// Wall time includes waiting for work done on another thread, and process CPU counts all threads;
// the two together give the CPU to wall ratio that the budget limits.
BENCHMARK(BM_FirstUse)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void recognize(benchmark::State& state, QColor ink, QColor paper) {
    // Static, so both colour cases and the library's repeated calls, made while it looks for an
    // iteration count, share one recognizer that is already started.
    static platform::TesseractRecognizer recognizer;
    const QImage image = twoLines(ink, paper);
    recognizer.recognize(image, 0); // first use is measured above
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizer.recognize(image, 0));
}
BENCHMARK_CAPTURE(recognize, dark_on_light, QColor(Qt::black), QColor(Qt::white))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(recognize, light_on_dark, QColor(240, 240, 240), QColor(20, 24, 30))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Calls the PDF writer directly on this thread, which gives the worker's share without a Lens, a
// hub or a store. Every round writes to the same target path.
void BM_PdfOfFiveScreenshots(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<QImage> shots;
    for (int i = 0; i < 5; ++i) {
        QImage shot(1920, 1080, QImage::Format_RGB32);
        // Red runs through 30, 50, 70, 90 and 110, so the five pages are not identical pictures.
        shot.fill(QColor(30 + i * 20, 90, 160));
        QPainter p(&shot);
        p.fillRect(100, 100, 800, 400, Qt::white);
        p.drawText(150, 200, QStringLiteral("A window with some text"));
        shots.push_back(shot);
    }
    const std::string target = dir.filePath(QStringLiteral("out.pdf")).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(Lens::writePDF(shots, target));
}
BENCHMARK(BM_PdfOfFiveScreenshots)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfOnTheMainThread(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        QImage shot(1920, 1080, QImage::Format_RGB32);
        shot.fill(QColor(30 + i * 20, 90, 160));
        // makePDF takes paths, so the pictures are saved as real PNG files before any timing
        // starts.
        paths.push_back(dir.filePath(QStringLiteral("shot %1.png").arg(i)).toStdString());
        shot.save(QString::fromStdString(paths.back()));
    }
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    services::StandIns standIns;
    Engine engine(standIns.neighbours(), clock);
    Hub hub(Hub::Deps{clock, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    Store store(dir.filePath(QStringLiteral("data")).toStdString(), clock);
    platform::FakeTextRecognizer recognizer;
    platform::FakePdfReader pdf;
    // The two hand-offs given to Lens below only store the work here, and the loop decides when it
    // runs. Each slot holds one piece, so a second hand-off before the first has run would replace
    // it.
    Lens::Work worker, main;
    Lens lens(Lens::Deps{hub,
                         [&]() -> Store& { return store; },
                         recognizer,
                         pdf,
                         sounds,
                         clock,
                         [&](Lens::Work w) { worker = std::move(w); },
                         [&](Lens::Work w) { main = std::move(w); },
                         {}});
    // The order matters: makePDF leaves the writing in `worker`, and running that leaves the
    // follow-up in `main`. Pausing around worker() means the time reported is the call plus the
    // follow-up, the two parts that run on the main thread.
    for (auto _ : state) {
        lens.makePDF(paths);
        state.PauseTiming();
        worker();
        state.ResumeTiming();
        main();
    }
}
// The count is fixed because the paused PDF writing is invisible to the library: judging by the
// short timed part alone, it would pick far more rounds, each writing a whole PDF.
BENCHMARK(BM_PdfOnTheMainThread)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
