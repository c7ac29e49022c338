// The explanation card on a real display with Qt Quick's software backend: frames drawn and the
// process's CPU while an answered card sits idle (budget: nothing repainted), and while a request
// runs with the ring turning and the status line shimmering (budget 3 % of one core); and one
// ring frame drawn on its own. Skipped without an X display.
#include "base/ManualScheduler.h"
#include "base/QtScheduler.h"
#include "explain/ExplainItems.h"
#include "explain/ExplainPanel.h"
#include "island/FloatingCard.h"
#include "platform/fake/FakeScreens.h"
#include "platform/fake/FakeWindowStack.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

// Measures the card as a whole on the display, and its ring alone in an image. For the whole card,
// run() builds a Card around an Explanation that is either busy or answered, lets the event loop
// settle it, then counts swapped frames and CPU time over three seconds. BM_RingFrame needs no
// event loop: it moves a manual clock on and calls render() itself. Both go through app() before
// they make a window, because the software backend has to be in the environment by then.
Q_IMPORT_QML_PLUGIN(Tulo_IslandPlugin)
Q_IMPORT_QML_PLUGIN(Tulo_ExplainPlugin)

namespace {

// The explanation's properties as the card reads them.
class Explanation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString answer MEMBER answer NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
    Q_PROPERTY(QString question MEMBER question NOTIFY changed)
    Q_PROPERTY(bool onDevice MEMBER onDevice NOTIFY changed)
    Q_PROPERTY(QString brainLabel MEMBER brainLabel NOTIFY changed)
    Q_PROPERTY(QString brainThinking MEMBER brainThinking NOTIFY changed)
    Q_PROPERTY(QVariantList agents MEMBER agents NOTIFY changed)
public:
    QString answer, question, brainLabel = "Claude Code", brainThinking = "Claude Code is looking…";
    bool busy = false, onDevice = true;
    QVariantList agents{
        QVariantMap{{"id", "claude"}, {"name", "Claude"}, {"symbol", "sparkles"}, {"tint", "#D97757"}},
        QVariantMap{{"id", "chatgpt"}, {"name", "ChatGPT"}, {"symbol", "sparkles"}, {"tint", "#10A37F"}}};
signals:
    // Shared by all the properties. Assigning a member from C++ emits nothing, so whoever does it
    // must emit this afterwards, or QML bindings keep the old values.
    void changed();
};

// Runs the event loop for the given time instead of sleeping, so timers, animations and repaints
// carry on meanwhile.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts all the process's threads, in user and system time together.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QApplication* app() {
    static int argc = 1;
    static char name[] = "bench_explaincard";
    static char* argv[] = {name, nullptr};
    // The initialiser runs once, on the first call, and sets the backend before the application
    // exists. The object is never deleted, and argc and argv are static because Qt goes on
    // referring to them.
    static QApplication* a = [] {
        qputenv("QT_QUICK_BACKEND", "software");
        return new QApplication(argc, argv);
    }();
    return a;
}

struct Card {
    platform::FakeWindowStack stack;
    platform::FakeScreens screens;
    Explanation explanation;
    // Declared after the stack, screens and explanation it is given, so it is built after them and
    // destroyed before them.
    ExplainPanel panel{ExplainPanel::Deps{stack, screens, base::QtScheduler::shared(), explanation, [] {}}};
    long long frames = 0;

    explicit Card(bool busy) {
        platform::ScreenDescription s;
        s.frame = {0, 0, 1920, 1080};
        s.visibleFrame = {0, 0, 1920, 1056};
        screens.list = {s};
        screens.main = 0;
        explanation.busy = busy;
        explanation.answer =
            busy ? "" : "That is a compiler error: a semicolon is missing at the end of line 12.";
        // The fields above were set directly, so this is what announces them. It comes before
        // present(), so the card is first shown in the state to be measured.
        emit explanation.changed();
        panel.present({600, 700});
        // The lambda holds this, so a Card must stay where it was built. With the software backend
        // frames are swapped on the main thread, which is why a plain counter will do.
        QObject::connect(panel.window(), &QQuickWindow::frameSwapped, [this] { ++frames; });
    }
};

void run(benchmark::State& state, bool busy) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    app();
    Card card(busy);
    spin(800); // shown, faded in, settled
    for (auto _ : state) {
        // Frames from the settling time are already in the counter, so only the difference counts:
        // 60 more in 3 s are 20 a second, and 0.06 s of CPU is 2 %.
        const long long frames = card.frames;
        const double cpu = cpuSeconds();
        // The two divisions by 3.0 below rest on this length and must change with it.
        spin(3000);
        state.counters["cpu_percent"] = (cpuSeconds() - cpu) / 3.0 * 100;
        state.counters["frames_per_s"] = double(card.frames - frames) / 3.0;
    }
}

void BM_IdleCard(benchmark::State& state) {
    run(state, false);
}
// The time reported is little more than the three-second wait; the result is in the counters. They
// are assigned on each pass, so one iteration is enough.
BENCHMARK(BM_IdleCard)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BusyCard(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_BusyCard)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RingFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    app();
    base::ManualScheduler ticks;
    FrameClock clock(1.0 / 20, ticks);
    // Hands out a pointer to a local clock, so it has to be taken back before the function
    // returns. The inner block destroys the window and the ring before that happens.
    explain::useFrames(&clock);
    {
        // Never shown; it only provides a parent item for the ring.
        QQuickWindow window;
        explain::ExplainEdge edge(window.contentItem());
        edge.setSize({380, 250});
        edge.setBusy(true);
        QImage canvas(380, 250, QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state) {
            // One step is exactly the period the clock was built with, 50 ms, so each pass draws
            // after one more frame's worth of time.
            ticks.advance(1.0 / 20);
            QPainter p(&canvas);
            edge.render(&p);
        }
    }
    explain::useFrames(nullptr);
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMicrosecond);

} // namespace

#include "ExplainCardBench.moc"
