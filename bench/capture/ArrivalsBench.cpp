// Budget: one folder event over a folder of 2,000 entries (listing it, finding what is new and
// the partial downloads) under 5 ms on the main thread.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "capture/Arrivals.h"
#include "island/Engine.h"
#include "island/Hub.h"
#include "island/services/StandIns.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeIconSource.h"
#include "platform/fake/FakeSounds.h"
#include "platform/x11/QtFolders.h"
#include "shell/Store.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

// The real folders, with the change report handed to the benchmark instead of the event loop.
struct Folders final : platform::Folders {
    // Listing, size and existence checks go through to the real file system, so the timed loop
    // pays for true directory reads; only watch is replaced.
    platform::QtFolders real;
    std::function<void(const std::string&)> changed;
    std::optional<std::vector<std::string>> names(const std::string& d) override { return real.names(d); }
    std::int64_t size(const std::string& p) override { return real.size(p); }
    bool exists(const std::string& p) override { return real.exists(p); }
    // The directory list is ignored and no watcher starts. The callback is kept for the loop to
    // call directly; until watch has run, `changed` is empty and calling it throws
    // std::bad_function_call.
    void watch(const std::vector<std::string>&, std::function<void(const std::string&)> c) override {
        changed = std::move(c);
    }
};

void BM_ScanOf2000Entries(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string downloads = dir.filePath(QStringLiteral("Downloads")).toStdString();
    QDir().mkpath(QString::fromStdString(downloads));
    // i = 0, 100, … 1900 gives 20 partial downloads, the other 1,980 are plain PDFs. Each
    // temporary stream closes at the end of its statement, so every one-byte file is complete
    // before the scan.
    for (int i = 0; i < 2000; ++i)
        std::ofstream(downloads + "/file " + std::to_string(i) + (i % 100 == 0 ? ".pdf.crdownload" : ".pdf"))
            << "x";
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    services::StandIns standIns;
    Engine engine(standIns.neighbours(), clock);
    Hub hub(Hub::Deps{clock, defaults, engine, standIns.neighbours(), sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }});
    // The store gets a sibling of Downloads, so what it writes there does not add to the 2,000
    // entries being listed.
    Store store(dir.filePath(QStringLiteral("data")).toStdString(), clock);
    Folders folders;
    platform::FakeIconSource icons;
    const auto& n = standIns.neighbours();
    Arrivals arrivals(Arrivals::Deps{hub,
                                     clock,
                                     folders,
                                     icons,
                                     n.capture,
                                     n.lens,
                                     n.explainer,
                                     [&]() -> Store& { return store; },
                                     [&] { return std::optional<std::string>(downloads); },
                                     [] { return std::optional<std::string>(); },
                                     {},
                                     {},
                                     {}});
    // Has to come before the loop, which needs `changed` to be set, and keeps the first pass out
    // of the timing.
    arrivals.refresh();
    // No file is added between rounds, so each event covers the same 2,000 entries.
    for (auto _ : state)
        folders.changed(downloads);
}
BENCHMARK(BM_ScanOf2000Entries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt takes its own options, such as -platform, out of argv before the benchmark library parses
    // what is left.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
