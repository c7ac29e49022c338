// The buddy's hot paths (budgets: its tick under 5 us without the idle query and under 100 us
// with the X screensaver's, the card's refresh under 50 us) and the name prompt from the button
// to the window on screen (budget 200 ms, software renderer; needs a display, else skipped).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "companion/AvatarPick.h"
#include "companion/Buddy.h"
#include "companion/BuddyCardModel.h"
#include "companion/PickerWidget.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/ScreenSaverIdleTime.h"
#include "shell/Prompt.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QQmlExtensionPlugin>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Tulo_CompanionPlugin)

namespace {

struct Rig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    platform::FakeIdleTime fakeIdle;
    std::unique_ptr<companion::Buddy> buddy;

    explicit Rig(platform::IdleTime* idle = nullptr, companion::Buddy::Ask ask = {}) {
        clock.setWall(base::WallTime(std::chrono::seconds(1767603600)));
        defaults.setDate(companion::Buddy::adoptedKey, clock.now());
        fakeIdle.idle = 3; // working: the energy drains and the stretch runs every second
        buddy = std::make_unique<companion::Buddy>(companion::Buddy::Deps{
            hub, clock, defaults, idle ? *idle : fakeIdle, fakes.focus, fakes.onAir, fakes.shell,
            fakes.intuition, std::move(ask), &companion::pickerWidget, "Europe/Berlin"});
    }
};

void BM_BuddyTickFakeIdle(benchmark::State& state) {
    Rig rig;
    auto now = rig.clock.now();
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        rig.buddy->tick(now);
    }
}
BENCHMARK(BM_BuddyTickFakeIdle);

void BM_BuddyTickScreenSaverIdle(benchmark::State& state) {
    platform::ScreenSaverIdleTime idle;
    if (!idle.secondsSinceInput()) {
        state.SkipWithError("no X screensaver extension here");
        return;
    }
    Rig rig(&idle);
    auto now = rig.clock.now();
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        rig.buddy->tick(now);
    }
}
BENCHMARK(BM_BuddyTickScreenSaverIdle);

// One second of the card: the buddy drained a little, so the bar changed and the view is told.
void BM_CardRefresh(benchmark::State& state) {
    Rig rig;
    companion::BuddyCardModel card(*rig.buddy, rig.hub, rig.fakes.focus);
    auto now = rig.clock.now();
    for (auto _ : state) {
        state.PauseTiming();
        now += std::chrono::seconds(1);
        rig.buddy->tick(now); // refreshes the card through its change signal, timed below instead
        state.ResumeTiming();
        card.refresh();
    }
    state.counters["changes"] = card.changes();
}
BENCHMARK(BM_CardRefresh);

// From the button to the prompt's window exposed on screen, with the tiles drawn.
void BM_PromptOnScreen(benchmark::State& state) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        state.SkipWithError("needs an X display");
        return;
    }
    Rig rig(nullptr, &Prompt::ask);
    for (auto _ : state) {
        rig.buddy->namePrompt(false);
        QWidget* w = Prompt::current();
        QDeadlineTimer deadline(5000);
        while (w && !w->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::processEvents(); // the first paint
        state.PauseTiming();
        if (w) w->close();
        QDeadlineTimer gone(5000);
        while (Prompt::current() && !gone.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PromptOnScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
