// Budgets: recognition's first use (thread start and engine init) under 200 ms once; a
// 1200x300 two-line picture under 100 ms with process CPU no more than 1.1x wall, light on dark
// under 110 ms; resident memory grows by at most 40 MB, and only after first use. A PDF of five
// 1920x1080 screenshots under 400 ms on the worker.
#include "capture/Lens.h"
#include "platform/x11/TesseractRecognizer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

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

double residentMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void BM_FirstUse(benchmark::State& state) {
    const QImage image = twoLines(Qt::black, Qt::white);
    double grown = 0;
    for (auto _ : state) {
        const double before = residentMB();
        platform::TesseractRecognizer recognizer;
        state.counters["idle_MB"] = residentMB() - before; // nothing before first use
        benchmark::DoNotOptimize(recognizer.recognize(image, 0));
        grown = std::max(grown, residentMB() - before); // later rounds reuse what the first mapped
    }
    state.counters["grown_MB"] = grown;
}
BENCHMARK(BM_FirstUse)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void recognize(benchmark::State& state, QColor ink, QColor paper) {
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

void BM_PdfOfFiveScreenshots(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<QImage> shots;
    for (int i = 0; i < 5; ++i) {
        QImage shot(1920, 1080, QImage::Format_RGB32);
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

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
