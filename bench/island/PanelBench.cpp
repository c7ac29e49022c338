// The open panel on a real display with Qt Quick's software backend and the stand-ins: how long
// from open() until a frame with the panel is on screen, the first time (budget 100 ms) and
// again (40 ms); the process's CPU while the panel sits open, open with the halo hidden (the
// panel's own share, budget 0.2 % of one core), compact, and compact with the halo awake; and how much
// more memory is resident once the panel was built (under 8 MB). Skipped without an X display.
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

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)

namespace {

QQuickItem* byName(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = byName(child, name)) return found;
    return nullptr;
}

// Runs the event loop for that long without polling, so idle costs only what the island does.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Island {
    base::QtScheduler& scheduler = base::QtScheduler::shared();
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds; // silent
    platform::NoHaptics haptics;
    services::StandIns standIns;
    Engine engine{standIns.neighbours(), scheduler};
    IslandDesktop desktop;
    Hub hub{
        Hub::Deps{scheduler, defaults, engine, standIns.neighbours(), sounds, haptics,
                  [this](const std::string& placement) { return desktop.geometry(placement, defaults); }}};
    IslandWindow window{hub, scheduler, desktop};

    // Milliseconds from open() to the end of the first frame that shows the panel.
    double openToFrame() {
        IslandPanel& panel = window.controller().panel();
        QElapsedTimer t;
        double ms = -1;
        auto c = QObject::connect(&panel, &QQuickWindow::frameSwapped, [&] {
            if (ms < 0 && byName(panel.contentItem(), QStringLiteral("panelTop")))
                ms = double(t.nsecsElapsed()) / 1e6;
        });
        t.start();
        hub.open(true);
        QDeadlineTimer deadline(3000);
        while (ms < 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QObject::disconnect(c);
        return ms;
    }
};

QApplication* app() {
    static int argc = 1;
    static char name[] = "bench_panel";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QUICK_BACKEND", "software");
        return new QApplication(argc, argv);
    }();
    return a;
}

void BM_PanelOnScreen(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    app();
    Island island;
    spin(1500); // the window is up and the start-up work is done
    const double before = residentMB();
    double first = -1;
    double again = 0;
    int agains = 0;
    for (auto _ : state) {
        const double ms = island.openToFrame();
        state.SetIterationTime(ms / 1000);
        if (first < 0)
            first = ms;
        else {
            again += ms;
            ++agains;
        }
        island.hub.collapse();
        spin(700); // the panel leaves and the window shrinks back
    }
    state.counters["first_ms"] = first;
    state.counters["again_ms"] = agains ? again / agains : 0;
    state.counters["more_resident_MB"] = residentMB() - before;

    // Idle: the panel open, then the island compact, each for three seconds.
    island.hub.open(true);
    spin(800);
    double c0 = cpuSeconds();
    spin(3000);
    state.counters["open_idle_core_%"] = (cpuSeconds() - c0) / 3.0 * 100;
    // The same with the halo hidden: the panel's own share.
    QList<QQuickItem*> halos;
    for (QQuickItem* item : island.window.controller().panel().contentItem()->findChildren<QQuickItem*>())
        if (std::strcmp(item->metaObject()->className(), "Halo") == 0) halos.push_back(item);
    for (QQuickItem* h : halos)
        h->setVisible(false);
    spin(500);
    c0 = cpuSeconds();
    spin(3000);
    state.counters["open_without_halo_core_%"] = (cpuSeconds() - c0) / 3.0 * 100;
    for (QQuickItem* h : halos)
        h->setVisible(true);
    island.hub.collapse();
    spin(1500);
    c0 = cpuSeconds();
    spin(3000);
    state.counters["compact_idle_core_%"] = (cpuSeconds() - c0) / 3.0 * 100;
    // The halo awake around the compact island (as during the fit calibration): what the open
    // figure holds besides the panel's own share.
    island.hub.setFitting(true);
    spin(800);
    c0 = cpuSeconds();
    spin(3000);
    state.counters["compact_halo_core_%"] = (cpuSeconds() - c0) / 3.0 * 100;
    island.hub.setFitting(false);
}
BENCHMARK(BM_PanelOnScreen)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace
