// One frame of the island's continuous drawing: an eye with its glow, the halo at full
// strength, the start-up sweep.
#include "island/BuddyEye.h"
#include "island/Halo.h"
#include "island/HaloRenderer.h"
#include "island/Ignition.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

namespace {

const QList<QColor> prism{QColor(0x7C, 0xF5, 0xFF), QColor(0x8E, 0x9B, 0xFF), QColor(0xD4, 0x8C, 0xFF),
                          QColor(0xFF, 0x8F, 0xB8), QColor(0xFF, 0xC5, 0x8A), QColor(0xB8, 0xFF, 0xB0),
                          QColor(0x7C, 0xF5, 0xFF)};

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "bench_views";
    static char* argv[] = {name, nullptr};
    static auto* a = new QGuiApplication(argc, argv);
    return *a;
}

void eyeFrame(benchmark::State& state, Mood mood, bool isRight) {
    app();
    QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
    BuddyEye::Glow glow;
    double t = 1000;
    int frame = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        t += 1.0 / 24;
        // The pupil moves a quarter point each frame, as it does while the pointer moves.
        const EyeModel::Look look{1.3 + 0.25 * (frame++ % 4), -0.8};
        BuddyEye::paintEye(p, QPointF(16, 16), EyeModel::drawing(mood, false, look, t, isRight),
                           QColor(0xC6, 0xB6, 0xFF), glow);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The island with an alert on screen (500 x 108 and its shoulders), with room for the glow.
void haloFrame(benchmark::State& state) {
    app();
    const double level = static_cast<double>(state.range(0)) / 100;
    const double margin = 40;
    const QRectF island(margin, margin, 500 + 2 * 14, 108);
    QImage target(int(island.width() + 2 * margin), int(island.height() + 2 * margin),
                  QImage::Format_ARGB32_Premultiplied);
    HaloRenderer renderer;
    double t = 1000;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        t += HaloModel::haloInterval;
        renderer.render(p, {island, 14, 26, 0}, target.rect(), HaloModel::frame(true, level, 0.45, t), prism);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void ignitionFrame(benchmark::State& state) {
    app();
    const QRectF island(30, 30, 260 + 12, 38);
    QImage target(int(island.width() + 60), int(island.height() + 60), QImage::Format_ARGB32_Premultiplied);
    const QPainterPath outline = Halo::outlineFor(island, 6, 14, 0);
    QImage scratch;
    double i = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        i = i >= 1 ? 0 : i + 0.02;
        Ignition::render(p, outline, island.center(), i, prism, scratch);
        benchmark::DoNotOptimize(target.constBits());
    }
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The compact island at rest with both eyes on the shared on-demand frame clock and a still
// pointer (so frames come only for the blinks), in a real window on the software scene graph:
// the share of one core it takes (TULO_IDLE_SECONDS, 60 by default).
void idleEyes(benchmark::State& state) {
    app();
    const char* env = std::getenv("TULO_IDLE_SECONDS");
    const double seconds = env ? std::max(1.0, std::atof(env)) : 60.0;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (auto _ : state) {
        QQuickWindow window;
        window.setColor(Qt::transparent);
        window.resize(260, 38);
        BuddyEye left(window.contentItem()), right(window.contentItem());
        for (BuddyEye* eye : {&left, &right}) {
            eye->setSize(QSizeF(32, 32));
            eye->setY(3);
            eye->setCenterX(960);
            eye->setScreenTop(1080);
            eye->setCutHeight(38);
        }
        left.setX(15 - 16);
        left.setScreenOffset(-115);
        right.setX(245 - 16);
        right.setScreenOffset(115);
        window.show();
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit); // first frame and settling
        loop.exec();
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        state.counters["core_percent"] = 100 * cpu / (wall.nsecsElapsed() / 1e9);
        state.counters["repaints"] = double(left.repaints() + right.repaints());
        state.counters["changes"] = double(left.changes() + right.changes());
        state.counters["frames"] = double(FrameClock::eyes().frames());
    }
}

} // namespace

BENCHMARK(idleEyes)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(eyeFrame, calm, Mood::calm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(eyeFrame, sleepyRight, Mood::sleepy, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(eyeFrame, happy, Mood::happy, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(haloFrame)->Arg(100)->Arg(38)->Unit(benchmark::kMicrosecond);
BENCHMARK(ignitionFrame)->Unit(benchmark::kMicrosecond);
