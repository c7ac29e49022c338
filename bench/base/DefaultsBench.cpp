// The defaults file is read on the main thread before the island appears, and written again a
// moment after each change and on quit: both must stay linear in the number of keys.
#include "base/Defaults.h"
#include "base/ManualScheduler.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tulo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// `keys` entries of every type, in the form the app writes.
void writeDefaults(const std::string& path, int keys) {
    base::ManualScheduler s;
    base::JsonFileDefaults d(s, path);
    for (int i = 0; i < keys; ++i) {
        const std::string key = "tulo.key." + std::to_string(i);
        switch (i % 4) {
        case 0:
            d.setInteger(key, i);
            break;
        case 1:
            d.setBoolean(key, i % 3 == 0);
            break;
        case 2:
            d.setText(key, "value " + std::to_string(i));
            break;
        default:
            d.setReal(key, i / 7.0);
        }
    }
    d.flush();
}

void BM_LoadDefaults(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("defaults.json");
    writeDefaults(path, static_cast<int>(state.range(0)));
    base::ManualScheduler s;
    for (auto _ : state) {
        base::JsonFileDefaults d(s, path);
        benchmark::DoNotOptimize(d.integer("tulo.key.0"));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadDefaults)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The largest file the reader takes, of the smallest entries.
void BM_LoadDefaultsAtTheSizeLimit(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("defaults.json");
    std::string text = "{";
    for (int i = 0;; ++i) {
        const std::string entry = "\"k" + std::to_string(i) + "\":{\"type\":\"boolean\",\"value\":true},";
        if (text.size() + entry.size() + 1 > base::JsonFileDefaults::maxFileBytes) break;
        text += entry;
    }
    text.back() = '}';
    std::ofstream(path, std::ios::binary) << text;
    base::ManualScheduler s;
    std::size_t keys = 0;
    for (auto _ : state) {
        base::JsonFileDefaults d(s, path);
        keys = d.all().size();
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = static_cast<double>(keys);
}
BENCHMARK(BM_LoadDefaultsAtTheSizeLimit)->Unit(benchmark::kMillisecond);

// One change, then the synchronous write a quit handler makes.
void BM_FlushDefaults(benchmark::State& state) {
    Folder folder;
    const std::string path = folder.file("defaults.json");
    writeDefaults(path, static_cast<int>(state.range(0)));
    base::ManualScheduler s;
    base::JsonFileDefaults d(s, path);
    std::int64_t n = 0;
    for (auto _ : state) {
        d.setInteger("tulo.changed", ++n);
        benchmark::DoNotOptimize(d.flush());
    }
}
BENCHMARK(BM_FlushDefaults)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
