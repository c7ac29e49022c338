// Budget: `tulo run true` takes at most 15 ms longer than `true` alone with no app on the bus,
// and at most 40 ms longer while the app answers (a receiver in this process stands in for it).
// Needs a session bus for the second case: run under dbus-run-session.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

class Receiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.dorvent.tulo.App")
public slots:
    Q_SCRIPTABLE void Open(const QString&) {}
};

void spawn(const QString& program, const QStringList& args) {
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    p.start(program, args);
    if (p.waitForStarted(5000) && p.state() != QProcess::NotRunning) loop.exec();
}

void BM_TrueAlone(benchmark::State& state) {
    for (auto _ : state)
        spawn(QStringLiteral("true"), {});
}
BENCHMARK(BM_TrueAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompanionWithoutApp(benchmark::State& state) {
    for (auto _ : state)
        spawn(QStringLiteral(TULO_COMPANION), {QStringLiteral("run"), QStringLiteral("true")});
}
BENCHMARK(BM_CompanionWithoutApp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompanionWithApp(benchmark::State& state) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    Receiver receiver;
    if (!bus.isConnected() ||
        !bus.registerObject(QStringLiteral("/com/dorvent/tulo"), &receiver,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QStringLiteral("com.dorvent.tulo"))) {
        state.SkipWithError("needs a session bus where com.dorvent.tulo is free");
        return;
    }
    for (auto _ : state)
        spawn(QStringLiteral(TULO_COMPANION), {QStringLiteral("run"), QStringLiteral("true")});
    bus.unregisterService(QStringLiteral("com.dorvent.tulo"));
    bus.unregisterObject(QStringLiteral("/com/dorvent/tulo"));
}
BENCHMARK(BM_CompanionWithApp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "CompanionBench.moc"
