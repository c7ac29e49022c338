// The drop zone and the Desks tab on a real display with Qt Quick's software backend and the
// stand-ins: how long from the hub's drop phase (what the drag's first notice starts) until a frame
// with the zone is on screen (budget 50 ms), and from opening the panel on Desks, with ten desks in
// the store, until a frame with their cards (budget 60 ms); the first time and again. Skipped
// without an X display.
#include "base/Defaults.h"
#include "base/QtScheduler.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/IslandController.h"
#include "island/IslandPanel.h"
#include "island/IslandWindow.h"
#include "island/services/StandIns.h"
#include "platform/Haptics.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Store.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = byName(child, name)) return found;
    return nullptr;
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QApplication* app() {
    static int argc = 1;
    static char name[] = "bench_desk_screen";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QUICK_BACKEND", "software");
        return new QApplication(argc, argv);
    }();
    return a;
}

struct Island {
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::NoHaptics haptics;
    services::StandIns standIns;
    Engine engine{standIns.neighbours(), scheduler};
    IslandDesktop desktop;
    Hub hub{
        Hub::Deps{scheduler, defaults, engine, standIns.neighbours(), sounds, haptics,
                  [this](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    IslandWindow window{hub, scheduler, desktop};

    // Milliseconds from `start` to the end of the first frame showing the named item.
    double toFrame(const std::function<void()>& start, const QString& shown) {
        IslandPanel& panel = window.controller().panel();
        QElapsedTimer t;
        double ms = -1;
        auto c = QObject::connect(&panel, &QQuickWindow::frameSwapped, [&] {
            if (ms < 0 && byName(panel.contentItem(), shown)) ms = double(t.nsecsElapsed()) / 1e6;
        });
        t.start();
        start();
        QDeadlineTimer deadline(3000);
        while (ms < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QObject::disconnect(c);
        return ms;
    }
};

void run(benchmark::State& state, const std::function<void(Island&)>& start, const QString& shown) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    app();
    Island island;
    spin(1500);
    double first = -1, again = 0;
    int agains = 0;
    for (auto _ : state) {
        const double ms = island.toFrame([&] { start(island); }, shown);
        state.SetIterationTime(ms / 1000);
        if (first < 0) {
            first = ms;
        } else {
            again += ms;
            ++agains;
        }
        island.hub.collapse();
        spin(700);
    }
    state.counters["first_ms"] = first;
    state.counters["again_ms"] = agains ? again / agains : 0;
}

void BM_DropZoneOnScreen(benchmark::State& state) {
    run(
        state, [](Island& i) { i.hub.beginDrop(); }, QStringLiteral("dropRow"));
}
BENCHMARK(BM_DropZoneOnScreen)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_DesksTabOnScreen(benchmark::State& state) {
    // The app's store, in a folder of its own for the run.
    static QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Store& store = Store::shared();
    for (int i = 0; i < 10; ++i) {
        Workspace w;
        w.id = "desk-" + std::to_string(i);
        w.name = "Desk " + std::to_string(i);
        w.createdAt = w.updatedAt = isodate::from(base::WallClock::now());
        w.apps = {{"org.chromium.Chromium", "Chromium", {}}, {"vim", "Vim", {}}};
        store.upsert(w);
    }
    run(
        state, [](Island& i) { i.hub.open(true, Tab::spaces); }, QStringLiteral("deskTile"));
}
BENCHMARK(BM_DesksTabOnScreen)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace
