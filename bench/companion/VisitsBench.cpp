// Friends' visits: noticing what one sync of three crews of 50 members calls for, with 150 friends
// already told (budget: under 200 us); and a whole visit drawn in its strip on Qt Quick's
// software renderer at 60 frames a second, then two seconds with none showing (budget: the visit
// under 3 % of one core, reported as core_percent; nothing while none shows, idle_core_percent).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "base/QtScheduler.h"
#include "companion/VisitPanel.h"
#include "companion/Visits.h"
#include "island/FakeNeighbours.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeSounds.h"
#include "platform/fake/FakeWindowStack.h"
#include "shell/style/LookQml.h"
#include "shell/style/SymbolsQml.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

// Times two paths through companion::Visits, with the fakes in Rig behind it. BM_Notice hands it
// two generations of the same crew boards while its clock stands still. BM_VisitOnScreen gives it
// a VisitPanel as its strip, starts visits with victoryLap and lets Qt's event loop play them on
// the shared scheduler, then sets the process's CPU time against wall time. The order there
// matters: the application object first, then the QML types and the renderer, then the panel.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

namespace {

// QGuiApplication keeps referring to argc and argv after its constructor returns, so they are
// static. The object is made on the first call and never deleted, which keeps Qt's teardown out of
// static destruction.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "bench_visits";
    static char* argv[] = {name, nullptr};
    static auto* a = new QGuiApplication(argc, argv);
    return *a;
}

// User and system time of the whole process, all threads included, so work done off the main
// thread counts too. Two seconds and 500000 microseconds give 2.5.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Rig {
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeScreens screens;
    testing_support::FakeNeighbours fakes;
    explicit Rig() {
        platform::ScreenDescription one;
        one.name = "one";
        one.frame = {0, 0, 1920, 1080};
        // The visible frame is 27 rows shorter than the 1080 of the whole screen.
        one.visibleFrame = {0, 0, 1920, 1053};
        screens.list = {one};
        screens.main = 0;
    }
};

// "M" and a number, built by appending (gcc -O3 mistakes the concatenation for an overlapping copy).
std::string memberId(int n) {
    std::string id = "M";
    id += std::to_string(n);
    return id;
}

// Two calls that differ only in bump give the same members with the same focus times, and only
// today moves: member 0 of each crew goes from 10 to 11 when bump is 1.
std::vector<services::CrewBoard> crews(const std::string& day, std::int64_t now, std::int64_t bump) {
    std::vector<services::CrewBoard> out;
    for (int b = 0; b < 3; ++b) {
        services::CrewBoard board{"CREW0" + std::to_string(b), "Crew", {}};
        for (int i = 0; i < 50; ++i) {
            services::CrewMember m;
            // Ids run on across the crews, from M0 to M149 (2 * 50 + 49), so no friend is in two
            // of them. The names do repeat from crew to crew.
            m.id = memberId(b * 50 + i);
            m.name = "Friend " + std::to_string(i);
            m.avatar = "jax";
            m.buddy = "Pip";
            m.today = 10 + i + bump;
            m.day = day;
            m.focusAt = now - 5000 - i; // long ago: told before, nothing new
            m.focusMin = 25;
            board.members.push_back(m);
        }
        out.push_back(std::move(board));
    }
    return out;
}

void BM_Notice(benchmark::State& state) {
    Rig rig;
    base::ManualScheduler clock;
    companion::Visits visits(companion::Visits::Deps{clock, rig.defaults, rig.sounds, rig.screens,
                                                     rig.fakes.onAir, rig.fakes.buddy, [] { return 3000.0; },
                                                     "UTC"});
    // Both now and day come from the manual clock that Visits is given, so the boards agree with
    // its idea of the present.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
    const std::string day = services::crewDayKey(clock.now(), "UTC");
    // Holds the same second for each friend as crews() writes in focusAt: M73 is member 23 of the
    // second crew, and 73 % 50 leads to the same now - 5023. The two formulas have to change
    // together, or the friends no longer count as told.
    VisitRules::Seen seen;
    for (int i = 0; i < 150; ++i)
        seen[memberId(i)] = now - 5000 - (i % 50);
    rig.defaults.setData(VisitRules::seenKey, VisitRules::writeSeen(seen));
    const auto old = crews(day, now, 0), next = crews(day, now, 1);
    for (auto _ : state)
        visits.notice(old, next, "ME000000");
    benchmark::DoNotOptimize(visits.queue().size());
}

void BM_VisitOnScreen(benchmark::State& state) {
    app();
    registerLookQml();
    registerSymbolsQml();
    // Qt Quick settles on its graphics API when the first window is set up, so this stays ahead of
    // the panel.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (auto _ : state) {
        Rig rig;
        platform::FakeWindowStack stack;
        base::QtScheduler& scheduler = base::QtScheduler::shared();
        companion::Visits visits(companion::Visits::Deps{scheduler, rig.defaults, rig.sounds, rig.screens,
                                                         rig.fakes.onAir, rig.fakes.buddy, [] { return 0.0; },
                                                         "UTC"});
        companion::VisitPanel panel(visits, stack, scheduler);
        visits.setStrip(&panel);
        QEventLoop loop;
        // Builds the strip once, outside the measure, as the app's first visit would.
        visits.victoryLap(25);
        QTimer::singleShot(8000, &loop, &QEventLoop::quit);
        loop.exec();

        // Asked for before cpu0 is read, so what the call does at once is left out of
        // core_percent.
        visits.victoryLap(30);
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // The panel's clock has already counted the first visit's frames, hence the difference
        // further down.
        const long long frames0 = panel.clock().frames();
        // The window covers the visit and the gap after it, so both figures are averages over the
        // two. A strip drawn at 60 frames a second for 5 s of a 6 s window would read as 50.
        QTimer::singleShot(int((companion::Visits::length + companion::Visits::gap) * 1000), &loop,
                           &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - cpu0, seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["core_percent"] = 100 * cpu / seconds;
        state.counters["fps"] = double(panel.clock().frames() - frames0) / seconds;

        const double idle0 = cpuSeconds();
        QElapsedTimer idleWall;
        idleWall.start();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["idle_core_percent"] =
            100 * (cpuSeconds() - idle0) / (double(idleWall.nsecsElapsed()) / 1e9);
        // A 1 here means a visit was still showing after the idle wait, and idle_core_percent then
        // does not stand for an empty strip.
        state.counters["shown_after"] = visits.showing() ? 1 : 0;
        // The panel is declared after visits and so is destroyed first. Detaching it keeps visits
        // from holding a pointer to a dead strip.
        visits.setStrip(nullptr);
    }
}

} // namespace

BENCHMARK(BM_Notice)->Unit(benchmark::kMicrosecond);
// Manual time makes the reported time the measured visit alone, without the warm-up and the idle
// wait. The counters are assigned, not summed, so a second iteration would overwrite the first.
BENCHMARK(BM_VisitOnScreen)->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
