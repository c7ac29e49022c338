// The Desks tab, the recipe strip and the drop zone off screen: the desks model for 50 desks (the
// cards, and a tick's refresh that changes nothing), copying a drop during its event (100 file
// URLs, a 10 MB PNG), and the finger moving to another recipe tile up to the strip's model.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/DesksModel.h"
#include "island/DropTarget.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "island/RecipeMenuModel.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeIconSource.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Icons.h"
#include "shell/Recipe.h"
#include "shell/Store.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

std::vector<Workspace> desks(int n, base::WallTime now) {
    std::vector<Workspace> out;
    for (int i = 0; i < n; ++i) {
        Workspace w;
        w.id = "desk-" + std::to_string(i);
        w.name = "Desk " + std::to_string(i);
        // Half saved within the day, half days ago (those print a date).
        const auto saved = now - (i % 2 ? std::chrono::hours(30 + i) : std::chrono::minutes(5 + i));
        w.createdAt = w.updatedAt = isodate::from(saved);
        for (int a = 0; a < 9; ++a)
            w.apps.push_back({"app." + std::to_string(a), "App", {}});
        w.tabs.resize(4);
        out.push_back(std::move(w));
    }
    return out;
}

void BM_DeskCards50(benchmark::State& state) {
    const base::WallTime now = base::WallClock::now();
    const auto list = desks(50, now);
    DesksModel::Inputs in;
    in.filed = [](const std::string&) -> std::size_t { return 2; };
    in.hasIcon = [](const std::string& b) { return b != "app.3"; };
    in.now = now;
    in.locale = "en_US";
    for (auto _ : state)
        benchmark::DoNotOptimize(DesksModel::cards(list, in));
}
BENCHMARK(BM_DeskCards50)->Unit(benchmark::kMicrosecond);

// The model over a store of 50 desks whose apps are installed (their icons cached): rebuilt as
// after a change of the store, and on the hub's tick, where only the ages are worked out again
// (the dates of desks saved days ago made once) and nothing changed, so no view redraws.
struct ModelRig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    platform::FakeIconSource icons;
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    QTemporaryDir dir;
    Store store{dir.path().toStdString(), clock};
    std::unique_ptr<DesksModel> model;
    ModelRig() {
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        for (int a = 0; a < 9; ++a)
            icons.install("app." + std::to_string(a), icon);
        Icons::useSource(&icons);
        for (const auto& d : desks(50, clock.now()))
            store.upsert(d);
        model = std::make_unique<DesksModel>(hub, store);
    }
    ~ModelRig() { Icons::useSource(nullptr); }
};

void BM_DesksModelRebuild50(benchmark::State& state) {
    ModelRig rig;
    for (auto _ : state)
        rig.model->refresh();
}
BENCHMARK(BM_DesksModelRebuild50)->Unit(benchmark::kMicrosecond);

void BM_DesksModelTick50(benchmark::State& state) {
    ModelRig rig;
    const int before = rig.model->changes();
    for (auto _ : state)
        rig.model->refreshAges();
    state.counters["redraws"] = rig.model->changes() - before;
}
BENCHMARK(BM_DesksModelTick50)->Unit(benchmark::kMicrosecond);

void BM_DropCopy100Urls(benchmark::State& state) {
    QMimeData data;
    QList<QUrl> urls;
    for (int i = 0; i < 100; ++i)
        urls.push_back(
            QUrl::fromLocalFile(QStringLiteral("/home/someone/Documents/Project/file %1.pdf").arg(i)));
    data.setUrls(urls);
    for (auto _ : state)
        benchmark::DoNotOptimize(DropTarget::copy(data, DropRead::Target::island));
}
BENCHMARK(BM_DropCopy100Urls)->Unit(benchmark::kMicrosecond);

void BM_DropCopy10MBPng(benchmark::State& state) {
    QMimeData data;
    data.setData(QStringLiteral("image/png"), QByteArray(10 * 1000 * 1000, 'p'));
    for (auto _ : state)
        benchmark::DoNotOptimize(DropTarget::copy(data, DropRead::Target::island));
}
BENCHMARK(BM_DropCopy10MBPng)->Unit(benchmark::kMillisecond);

// The finger moving from one tile to the next in a held strip: the hub's pick and the strip
// model's refresh that it sets off (the part of a repaint on the main thread before drawing).
void BM_RecipeHoverToStripModel(benchmark::State& state) {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    testing_support::FakeNeighbours fakes;
    Engine engine(fakes.neighbours, clock);
    IslandGeometry g;
    g.cut = {200, 32};
    Hub hub(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [g](const std::string&) { return g; }});
    hub.update([](TuloConfig& c) {
        c.recipes.clear();
        for (int i = 0; i < 5; ++i)
            c.recipes.push_back(Recipe{"r" + std::to_string(i), "Recipe " + std::to_string(i), "bolt", {}});
    });
    hub.setRootWidth(1000);
    RecipeMenuModel model(hub);
    hub.showRecipes(true);
    const QPointF start{500, 20};
    const QPointF path[] = {{260, 80}, {380, 80}, {500, 80}, {620, 80}};
    long i = 0;
    for (auto _ : state) {
        hub.pressChanged(path[i % 4], start);
        benchmark::DoNotOptimize(model.lit());
        ++i;
    }
}
BENCHMARK(BM_RecipeHoverToStripModel)->Unit(benchmark::kMicrosecond);

} // namespace
