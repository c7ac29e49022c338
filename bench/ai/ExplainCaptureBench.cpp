// Boxing a region for an explanation against its budgets: from the request to every screen
// covered by the frozen, dimmed picture at 1920 x 1080 (150 ms; the grab, the windows and their
// first frame, on X11 when a display is set), the crop of a 1000 x 600 box that the main thread
// makes, and that crop written as a PNG on the worker (60 ms).
#include "ai/RegionShot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// Something like a screen: a gradient, panels and lines of text in several colours.
QImage screenLike(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(40, 60, 110));
    g.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(image.rect(), g);
    p.fillRect(QRect(40, 40, size.width() - 80, size.height() - 80), QColor(250, 250, 250));
    QFont font;
    font.setPixelSize(14);
    p.setFont(font);
    for (int line = 0; line * 20 + 60 < size.height() - 40; ++line) {
        p.setPen(line % 5 == 0 ? QColor(180, 30, 30) : QColor(30, 30, 30));
        p.drawText(60, 60 + line * 20,
                   QStringLiteral("error: %1 cannot open shared object file; line %2 of build.log")
                       .arg(line * 37)
                       .arg(line));
    }
    return image;
}

void BM_HotKeyToOverlay(benchmark::State& state) {
    QTemporaryDir dir;
    RegionShot shot;
    bool shown = false;
    QObject::connect(&shot, &RegionShot::shown, [&] { shown = true; });
    for (auto _ : state) {
        shown = false;
        QElapsedTimer t;
        t.start();
        shot.pick(dir.filePath("shot.png").toStdString(), [](RegionPicker::Outcome) {});
        while (!shown && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!shown) {
            state.SkipWithError("the overlay never showed");
            break;
        }
        shot.cancel();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_HotKeyToOverlay)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CropOnTheMainThread(benchmark::State& state) {
    const QImage screen = screenLike({1920, 1080});
    for (auto _ : state) {
        QImage crop = screen.copy(
            RegionShot::devicePixels({300, 200, 1000, 600}, {0, 0, 1920, 1080}, 1, screen.size()));
        benchmark::DoNotOptimize(crop.bits());
    }
}
BENCHMARK(BM_CropOnTheMainThread)->Unit(benchmark::kMicrosecond);

void BM_WriteCropOnTheWorker(benchmark::State& state) {
    QTemporaryDir dir;
    const QImage crop = screenLike({1000, 600});
    int n = 0;
    for (auto _ : state) {
        const std::string path = dir.filePath(QStringLiteral("crop-%1.png").arg(++n)).toStdString();
        if (!RegionShot::writePng(crop, path)) {
            state.SkipWithError("the crop was not written");
            break;
        }
        state.PauseTiming();
        QFile::remove(QString::fromStdString(path));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteCropOnTheWorker)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The overlay's cost is the desktop's: measure it on X11 whenever there is a display.
    if (std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
