// The store rewrites its whole file on every change, on the main thread: adding one item to a
// full tray (200 items, 50 desks) must stay well under a frame, and so must loading it.
#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "shell/Store.h"
#include "shell/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using Kind = CaptureItem::Kind;

// Everything in an item follows from its number, so the same number gives the same item on every
// run. The four kinds take turns: 0 is a file, 1 a link, 2 a text, 3 an image, 4 a file again.
CaptureItem makeItem(long i) {
    const isodate::Time t{std::chrono::seconds(1714555800 + i)};
    // The large base keeps the last group at twelve digits and every id distinct: item 5 ends in
    // 100000000005.
    const std::string id = "6F9619FF-8B86-D011-B42D-" + std::to_string(100000000000 + i);
    switch (i % 4) {
    case 0:
        return {id,
                Kind::file,
                "Quarterly report " + std::to_string(i) + ".pdf",
                "/home/user/Documents/Reports/Quarterly report " + std::to_string(i) + ".pdf",
                {},
                {},
                t,
                {},
                "Files"};
    case 1:
        return {id,
                Kind::link,
                "A page worth keeping",
                {},
                "https://www.example.com/articles/" + std::to_string(i) + "?ref=x",
                {},
                t,
                "desk-3",
                "Firefox"};
    case 2:
        // The bulkiest kind: a full tray of 200 holds 50 of these, about 20,000 characters of
        // text.
        return {id, Kind::text, "Copied text", {}, {}, std::string(400, 'w') + std::to_string(i),
                t,  {},         "Terminal"};
    default:
        return {id,
                Kind::image,
                "Screenshot " + std::to_string(i),
                "/home/user/.local/share/Tulo/Captures/shot-" + std::to_string(i) + ".png",
                {},
                {},
                t,
                {},
                "Screenshot"};
    }
}

// Each desk has five apps of two windows and five tabs, so 50 desks carry 500 windows and 250
// tabs.
Workspace makeDesk(int i) {
    Workspace d{"desk-" + std::to_string(i), "Desk " + std::to_string(i), {}, {}, {}, {}, 1};
    for (int a = 0; a < 5; ++a)
        d.apps.push_back(
            {"org.example.App" + std::to_string(a),
             "App " + std::to_string(a),
             {{10.0 * a, 20.0, 1280, 800, "Window one"}, {40.0, 60.0 * a, 900, 700, "Window two"}}});
    for (int t = 0; t < 5; ++t)
        d.tabs.push_back({"org.mozilla.firefox", "https://example.com/page/" + std::to_string(t),
                          "Tab " + std::to_string(t)});
    return d;
}

// Items are numbered from 0 and their times rise by a second each, so the first is the oldest.
StoreFile makeFile(long items, int desks) {
    StoreFile f;
    for (long i = 0; i < items; ++i)
        f.items.push_back(makeItem(i));
    for (int i = 0; i < desks; ++i)
        f.workspaces.push_back(makeDesk(i));
    return f;
}

// Beside the program, on a real disk (not a RAM-backed /tmp), so fsync costs what it does for users.
QString benchRoot() {
    // The link names the running program, so the folder does not depend on the directory the
    // benchmark is started from.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const QString root = QString::fromStdString((exe / "store-bench").string());
    QDir().mkpath(root);
    return root;
}

void BM_StoreAdd(benchmark::State& state) {
    // Declared before the store, so the folder is removed only after the store is gone.
    QTemporaryDir dir(benchRoot() + "/add-XXXXXX");
    const std::string path = dir.path().toStdString();
    // The file has to be in place before the store is built, as the store reads it then.
    base::writeAtomically(path + "/store.json",
                          makeFile(state.range(0), static_cast<int>(state.range(1))).encode());
    base::ManualScheduler clock;
    Store store(path, clock);
    // Starts far above the numbers makeFile uses (0 to 199 here), so an added item never shares an
    // id with a stored one.
    long next = 1000000;
    for (auto _ : state)
        store.add({makeItem(next++)});
    // Read from disk after the last add, so it shows the size the adds ended with.
    state.counters["file_KB"] =
        static_cast<double>(QFile(QString::fromStdString(path + "/store.json")).size()) / 1024.0;
}
// A full tray stays full: each add pushes the oldest item out, so the file size holds.
BENCHMARK(BM_StoreAdd)->Args({200, 0})->Args({200, 50})->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of one add: building the text, and writing it with and without the flush to disk.
void BM_EncodeStoreFile(benchmark::State& state) {
    const StoreFile f = makeFile(state.range(0), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.encode());
    // This extra encoding runs after the loop and is not timed.
    state.counters["file_KB"] = static_cast<double>(f.encode().size()) / 1024.0;
}
// The pairs are items and desks. Those with a zero show what either costs alone; the last has
// both.
BENCHMARK(BM_EncodeStoreFile)
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({0, 50})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond);

// Every pass writes the same bytes to the same path, so from the second pass on an existing file
// is replaced.
void BM_WriteAtomicallyFlushed(benchmark::State& state) {
    QTemporaryDir dir(benchRoot() + "/write-XXXXXX");
    const std::string bytes = makeFile(200, 50).encode();
    const std::string path = dir.path().toStdString() + "/store.json";
    for (auto _ : state)
        benchmark::DoNotOptimize(base::writeAtomically(path, bytes));
}
// Real time, because waiting for the disk uses hardly any CPU time and would otherwise not show.
BENCHMARK(BM_WriteAtomicallyFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same temporary-file-and-rename without fsync, to show what the flush adds.
void BM_WriteAndRenameUnflushed(benchmark::State& state) {
    QTemporaryDir dir(benchRoot() + "/nosync-XXXXXX");
    const std::string bytes = makeFile(200, 50).encode();
    const std::string path = dir.path().toStdString() + "/store.json";
    // In the same folder as the target, since a rename replaces a file in one step only within one
    // file system.
    const std::string temp = path + ".tmp";
    for (auto _ : state) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // Closing hands the buffered bytes to the system before the rename, so the final name
        // never shows a partly written file. It does not wait for the disk.
        std::fclose(f);
        std::rename(temp.c_str(), path.c_str());
    }
}
BENCHMARK(BM_WriteAndRenameUnflushed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreLoad(benchmark::State& state) {
    QTemporaryDir dir(benchRoot() + "/load-XXXXXX");
    const std::string path = dir.path().toStdString();
    base::writeAtomically(path + "/store.json",
                          makeFile(state.range(0), static_cast<int>(state.range(1))).encode());
    base::ManualScheduler clock;
    for (auto _ : state) {
        // A new store each pass, because loading happens in its constructor; its destruction is
        // timed as well.
        Store store(path, clock);
        benchmark::DoNotOptimize(store.items().size());
    }
}
BENCHMARK(BM_StoreLoad)
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({0, 50})
    ->Args({200, 50})
    ->Args({1000, 50})
    ->Unit(benchmark::kMillisecond);

} // namespace
