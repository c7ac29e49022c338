// Self-update against its budgets, with a 100 MB package of random (incompressible) bytes made at
// the start and signed with the tests' key: its signature checked (0.5 s) and its unpacking (3 s),
// each as the worker does it; and a whole "Update now" against a stand-in server on 127.0.0.1 (the
// time is from the press to the relaunch), with the longest gap between the main thread's 1 ms
// timer ticks meanwhile (5 ms; beside it the most processor time the main thread spent between two
// ticks, which tells its own work from a busy machine) and how far the peak resident memory rose
// while the package was downloading (10 MB).
#include "ai/StandInServer.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeSounds.h"
#include "update/PackageFixture.h"
#include "update/Updates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <time.h>
#include <unistd.h>

namespace {

using namespace update_test;

constexpr std::size_t packageBytes = 100u << 20;

// Kilobytes of a "/proc/self/status" field: VmRSS now, VmHWM the peak since the last reset.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Lowers the peak resident size to the present one, so a later VmHWM is the peak from here on.
bool resetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return bool(refs);
}

// The calling thread's processor time: a gap the main thread spent mostly off the processor was
// the machine's load, not the app's work.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The scratch folder with the package, its signature and the key, made once for every benchmark.
struct Package {
    fs::path scratch;
    fs::path file;
    std::string signature;
    TestKey key;

    Package() {
        std::string t = (fs::temp_directory_path() / "tulo-update-bench-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        scratch = t;
        file = scratch / "Tulo.tar.gz";
        // A release tree: a 20 MiB program and eighty 1 MiB data files, 100 MiB in all.
        std::mt19937_64 rng(7);
        const auto noise = [&](std::size_t n) {
            std::string s(n, '\0');
            for (std::size_t i = 0; i + 8 <= n; i += 8) {
                const std::uint64_t v = rng();
                std::memcpy(s.data() + i, &v, 8);
            }
            return s;
        };
        std::vector<Entry> extra{{Entry::folder, "Tulo/share/tulo/data", ""}};
        for (int i = 0; i < 80; ++i)
            extra.push_back({Entry::file, "Tulo/share/tulo/data/part" + std::to_string(i), noise(1u << 20)});
        auto entries = release(2, std::move(extra));
        for (Entry& e : entries)
            if (e.name == "Tulo/bin/tulo") e.content = noise(packageBytes - (80u << 20));
        writePackage(file.string(), entries);
        signature = key.sign(file.string());
    }
    ~Package() { fs::remove_all(scratch); }
};

Package& package() {
    static Package p;
    return p;
}

void BM_VerifyThePackage(benchmark::State& state) {
    Package& p = package();
    for (auto _ : state)
        if (!update::verifySignature(p.file.string(), p.signature, p.key.publicKey()))
            state.SkipWithError("the signature does not verify");
    state.counters["package_MB"] = double(fs::file_size(p.file)) / 1e6;
}
BENCHMARK(BM_VerifyThePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnpackThePackage(benchmark::State& state) {
    Package& p = package();
    const fs::path into = p.scratch / "unpacked";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(into);
        fs::create_directory(into);
        state.ResumeTiming();
        if (const auto refused = update::unpack(p.file.string(), into.string(), {}))
            state.SkipWithError(refused->c_str());
    }
    fs::remove_all(into);
}
BENCHMARK(BM_UnpackThePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Update now" as the app runs it: the download on the main thread's event loop, the package work
// on the thread pool, against a server that streams the package from its file.
void BM_UpdateNowAgainstAStandInServer(benchmark::State& state) {
    Package& p = package();
    const int fd = ::open(p.file.c_str(), O_RDONLY | O_CLOEXEC);
    const std::size_t size = fs::file_size(p.file);
    // The peak resident size when the signature is asked for, that is once the package is in.
    std::atomic<long> peakAtSignature{-1};
    ai_test::StandInServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/feed.json") {
            res.set_content(R"({"build": 1, "version": "0.1.0", "url": "dl/Tulo.tar.gz"})",
                            "application/json");
        } else if (req.path == "/dl/Tulo.tar.gz") {
            res.set_content_provider(size, "application/octet-stream",
                                     [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         char buffer[64 * 1024];
                                         const ssize_t n = ::pread(
                                             fd, buffer, std::min(length, sizeof buffer), off_t(offset));
                                         return n > 0 && sink.write(buffer, std::size_t(n));
                                     });
        } else if (req.path == "/dl/Tulo.tar.gz.sig") {
            peakAtSignature = statusKb("VmHWM:");
            res.set_content(p.signature, "text/plain");
        } else {
            res.status = 404;
        }
    });

    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    testing_support::FakeNeighbours fakes;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    Engine engine{fakes.neighbours, clock};
    Hub hub(Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    const fs::path opt = p.scratch / "opt";
    const std::string root = (opt / "tulo").string();
    QEventLoop loop;
    bool relaunched = false;
    bool failed = false;
    update::Updates updates(update::Updates::Deps{
        clock, defaults, hub, server.base() + "/feed.json", 1, "0.1.0", p.key.publicKey(), root + "/bin/tulo",
        true, [] { return std::string("Miso"); },
        [&](const QUrl&) {
            failed = true;
            loop.quit();
        },
        [&] {
            relaunched = true;
            loop.quit();
        },
        [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }});

    // One check first, so that the network stack's own start-up is not counted as the download's.
    updates.check(true);
    QElapsedTimer waited;
    waited.start();
    while (!(hub.alert() && hub.alert()->title == "You're up to date") && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (waited.elapsed() >= 5000) state.SkipWithError("the feed did not answer");

    const QUrl url(QString::fromStdString(server.base() + "/dl/Tulo.tar.gz"));
    double worstGapMs = 0;
    double worstBusyMs = 0;
    double grownMB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(opt);
        fs::create_directories(opt);
        installTree(opt, 1);
        relaunched = failed = false;
        peakAtSignature = -1;
        if (!resetPeak()) state.SkipWithError("the peak resident size cannot be reset");
        const long before = statusKb("VmHWM:");
        state.ResumeTiming();

        QElapsedTimer since;
        since.start();
        qint64 last = 0;
        double lastCpu = threadCpuMs();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = since.nsecsElapsed();
            const double cpu = threadCpuMs();
            worstGapMs = std::max(worstGapMs, double(now - last) / 1e6);
            worstBusyMs = std::max(worstBusyMs, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        tick.start();
        // The press itself runs inside the loop, so its own main-thread time counts as a gap.
        QTimer::singleShot(0, &loop, [&] { updates.install(url, 2); });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();

        state.PauseTiming();
        if (!relaunched || failed || update::installedBuild(root) != 2) state.SkipWithError("not installed");
        if (peakAtSignature < 0) state.SkipWithError("no signature was asked for");
        grownMB = std::max(grownMB, double(peakAtSignature - before) / 1024);
        state.ResumeTiming();
    }
    state.counters["worst_main_gap_ms"] = worstGapMs;
    state.counters["worst_main_busy_ms"] = worstBusyMs;
    state.counters["download_peak_growth_MB"] = grownMB;
    fs::remove_all(opt);
    ::close(fd);
}
BENCHMARK(BM_UpdateNowAgainstAStandInServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
