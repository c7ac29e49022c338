// The companion's hot paths: a face painted at the picker's size with its glow (kept, and blurred
// again as the bass moves), a dance frame at 30 fps, and the focus timer's idle tick, live item
// and blocklist check over 50 entries; one frame of the glowing edge during a 25-minute focus on
// a 1920x1080 screen (budget: the glow under 0.5 % of a core; its share is the frame's time times
// the frames a second, reported as share_pct).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "companion/AvatarView.h"
#include "companion/EdgeGlow.h"
#include "companion/EdgePath.h"
#include "companion/Focus.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "platform/fake/FakeWindowStack.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

struct NoGlow final : companion::Glow {
    void show() override {}
    void hide() override {}
};
struct NoActivations final : companion::Activations {
    void setHandler(Handler) override {}
    void hide(std::int64_t) override {}
};
struct NoVisits final : services::Visits {
    void victoryLap(int) override {}
};

struct Rig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    NoGlow glow;
    NoActivations activations;
    NoVisits visits;
    companion::Focus focus{companion::Focus::Deps{hub, clock, defaults, fakes.crew, visits, glow, activations,
                                                  "Europe/Berlin", "en_US"}};
};

void BM_FacePaintCached(benchmark::State& state) {
    const auto avatar = static_cast<Avatar>(state.range(0));
    QImage target(int(AvatarView::canvasSide(34)), int(AvatarView::canvasSide(34)),
                  QImage::Format_ARGB32_Premultiplied);
    AvatarView::Cache cache;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        AvatarView::paintFace(p, QPointF(target.width() / 2.0, target.height() / 2.0), avatar, 34, 0, false,
                              cache);
    }
}
BENCHMARK(BM_FacePaintCached)->DenseRange(0, 3);

// Every frame's bass differs by 0.02 or more: the worst case, the glow blurred each time.
void BM_FacePaintBlurEachFrame(benchmark::State& state) {
    QImage target(int(AvatarView::canvasSide(34)), int(AvatarView::canvasSide(34)),
                  QImage::Format_ARGB32_Premultiplied);
    AvatarView::Cache cache;
    double b = 0;
    for (auto _ : state) {
        b = b > 0.9 ? 0 : b + 0.05;
        target.fill(Qt::transparent);
        QPainter p(&target);
        AvatarView::paintFace(p, QPointF(target.width() / 2.0, target.height() / 2.0), Avatar::tulo, 34, b,
                              false, cache);
    }
}
BENCHMARK(BM_FacePaintBlurEachFrame);

// A 25-minute focus shrinks the line by perimeter / 1500 pixels a second, glided over a second in
// half-pixel frames; each frame works out what changed and paints that stretch for the window
// (the compositor's share and the island's countdown are not in it).
void BM_EdgeGlowFrame(benchmark::State& state) {
    platform::FakeWindowStack stack;
    stack.composites = true;
    const QRect screen(0, 0, 1920, 1080);
    double fraction = 0.9; // the line's end on the top edge, left of the centre
    companion::EdgeGlowView view(
        [&] {
            return companion::EdgeGlow::Look{fraction, false, Color{1, 0.5, 0.2, 1}};
        },
        stack, screen);
    const double perimeter = EdgePath::path(QRectF(screen)).length();
    const double step = 0.5 / perimeter;
    const double framesPerSecond = (perimeter / 1500) / 0.5;
    const QRegion strips = QRegion(0, 0, 1920, 24) + QRegion(0, 1056, 1920, 24) + QRegion(0, 24, 24, 1032) +
                           QRegion(1896, 24, 24, 1032);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QRect dirty = view.damage(fraction, fraction - step);
        for (const QRect& r : QRegion(dirty).intersected(strips))
            benchmark::DoNotOptimize(view.stretch(r));
        fraction = fraction - step < 0.8 ? 0.9 : fraction - step;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["frames_per_s"] = framesPerSecond;
    state.counters["share_pct"] = 100 * framesPerSecond * seconds / double(state.iterations());
}
BENCHMARK(BM_EdgeGlowFrame);

void BM_FocusTickIdle(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        rig.focus.tick(rig.clock.now());
}
BENCHMARK(BM_FocusTickIdle);

void BM_FocusLive(benchmark::State& state) {
    Rig rig;
    rig.focus.start(25, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.focus.live());
}
BENCHMARK(BM_FocusLive);

void BM_FocusActivatedFiftyEntries(benchmark::State& state) {
    Rig rig;
    TuloConfig c = rig.hub.config();
    c.blocklist.clear();
    for (int i = 0; i < 50; ++i)
        c.blocklist.push_back(" Blocked App " + std::to_string(i) + " ");
    rig.hub.apply(c);
    rig.focus.start(25, false);
    for (auto _ : state)
        rig.focus.activated("Visual Studio Code", 42);
}
BENCHMARK(BM_FocusActivatedFiftyEntries);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
