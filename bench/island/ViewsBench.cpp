// One frame of the island's continuous drawing: an eye with its glow, the halo at full
// strength, the start-up sweep.
#include "island/BuddyEye.h"
#include "island/Halo.h"
#include "island/HaloRenderer.h"
#include "island/Ignition.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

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
    QImage scratch;
    double t = 1000;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        t += 1.0 / 24;
        BuddyEye::paintEye(p, QPointF(16, 16), EyeModel::drawing(mood, false, {1.3, -0.8}, t, isRight),
                           QColor(0xC6, 0xB6, 0xFF), scratch);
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

} // namespace

BENCHMARK_CAPTURE(eyeFrame, calm, Mood::calm, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(eyeFrame, sleepyRight, Mood::sleepy, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(eyeFrame, happy, Mood::happy, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(haloFrame)->Arg(100)->Arg(38)->Unit(benchmark::kMicrosecond);
BENCHMARK(ignitionFrame)->Unit(benchmark::kMicrosecond);
