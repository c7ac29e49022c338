// AI assist's hot paths against their budgets: spawning and reaping /bin/true (2 ms), 1 MB
// through the runner's pipes (20 ms), finding a tool in the first search folder (1 ms, no
// shell), the API body for a 2 MB PNG (30 ms), reading a 10 KB reply (1 ms), and the longest
// main-thread stall while a 2 MB request goes to a stand-in server and back (5 ms).
#include "ai/Brain.h"
#include "ai/ClaudeAPI.h"
#include "ai/Shell.h"
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "platform/fake/FakeKeychain.h"
#include "shell/Secrets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <httplib.h>
#include <random>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The seed is fixed, so every call of the same length returns the same bytes and runs can be
// compared. The cast keeps the low eight bits of each number, so NULs and bytes above 127 turn up
// too.
std::string randomBytes(std::size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

// The process id keeps two runs started together out of each other's folder. Within one process
// the path is the same each time, so two of these must not be alive at once: the first destroyed
// would delete the other's files.
struct TempHome {
    fs::path path = fs::temp_directory_path() / ("tulo-ai-bench-" + std::to_string(::getpid()));
    TempHome() { fs::create_directories(path / ".local/bin"); }
    ~TempHome() { fs::remove_all(path); }
};

} // namespace

static void BM_SpawnAndReapTrue(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Shell::run("/bin/true", {}, std::nullopt, 5));
}
BENCHMARK(BM_SpawnAndReapTrue)->Unit(benchmark::kMillisecond);

static void BM_OneMegabyteThroughThePipes(benchmark::State& state) {
    for (auto _ : state) {
        auto r = Shell::run("/usr/bin/head", {"-c", "1048576", "/dev/zero"}, std::nullopt, 10);
        // The size is checked so that output cut short cannot pass for a fast run; the bytes are
        // all NUL, which std::string counts like any others.
        if (r.out.size() != 1048576) state.SkipWithError("short output");
    }
}
BENCHMARK(BM_OneMegabyteThroughThePipes)->Unit(benchmark::kMillisecond);

static void BM_FindInTheFirstFolder(benchmark::State& state) {
    TempHome home;
    const fs::path tool = home.path / ".local/bin/claude";
    // The unnamed stream closes at the end of the statement, so the script is on disk before its
    // permissions change. A stream creates files without execute permission, hence the next line.
    std::ofstream(tool) << "#!/bin/sh\n";
    fs::permissions(tool, fs::perms::owner_all);
    base::MemoryDefaults defaults;
    Brain::Host host{defaults, home.path.string(), "/bin/false", home.path.string(), {}};
    for (auto _ : state) {
        auto found = Brain::find(host, "claude");
        if (!found) state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindInTheFirstFolder)->Unit(benchmark::kMicrosecond);

static void BM_BodyForATwoMegabytePng(benchmark::State& state) {
    // 2u << 20 is 2,097,152 bytes. They are made before the loop, so generating them is not timed,
    // and they are noise without a PNG header.
    const std::string png = randomBytes(2u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClaudeAPI::body(png, "It's from my Mac.\n\nQuestion: Explain it."));
}
BENCHMARK(BM_BodyForATwoMegabytePng)->Unit(benchmark::kMillisecond);

static void BM_ReadATenKilobyteReply(benchmark::State& state) {
    // Each pass adds 52 bytes, so the loop stops after 193 passes at 10,036. The backslashes
    // before the quotes survive into the text as JSON escapes, which keeps the reply below valid
    // JSON.
    std::string text;
    while (text.size() < 10000)
        text += "This is the answer, with some words and \\\"quotes\\\". ";
    const std::string reply = R"({"id":"msg","type":"message","content":[{"type":"text","text":")" + text +
                              R"("}],"usage":{"input_tokens":1200,"output_tokens":180}})";
    for (auto _ : state)
        benchmark::DoNotOptimize(ClaudeAPI::readReply(reply, 200));
}
BENCHMARK(BM_ReadATenKilobyteReply)->Unit(benchmark::kMicrosecond);

// One whole explain from a worker; the counter is the longest time one round of the main
// thread's event loop took meanwhile.
static void BM_MainThreadStallDuringARequest(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_ai";
    char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    auto keychain = std::make_shared<platform::FakeKeychain>();
    Secrets::useKeychain(keychain);
    keychain->write(Secrets::service, Secrets::anthropic, "sk-bench");
    TempHome home;
    const fs::path image = home.path / "shot.png";
    std::ofstream(image, std::ios::binary) << randomBytes(2u << 20);

    httplib::Server server;
    server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"content":[{"type":"text","text":"An answer."}]})", "application/json");
    });
    // Binding comes before the thread starts because the address given to the API below needs the
    // port number.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    base::ManualScheduler scheduler;
    base::MemoryDefaults defaults;
    ClaudeAPI api(
        {scheduler, defaults, "http://127.0.0.1:" + std::to_string(port), "https://keys.example", {}});
    // Set once and not reset between iterations, so the counter is the worst round of the whole
    // run, not an average.
    double worst = 0;
    for (auto _ : state) {
        // The async policy matters: a deferred task would never report ready to wait_for, and the
        // loop below would spin forever.
        auto answer =
            std::async(std::launch::async, [&] { return api.explain(image.string(), "Explain it."); });
        QElapsedTimer round;
        while (answer.wait_for(std::chrono::microseconds(100)) != std::future_status::ready) {
            // The clock starts after wait_for returns, so the wait of up to 100 microseconds is
            // not counted as a stall.
            round.start();
            QCoreApplication::processEvents();
            worst = std::max(worst, round.nsecsElapsed() / 1e6);
        }
        if (answer.get() != "An answer.") state.SkipWithError("no answer");
    }
    state.counters["worst_main_ms"] = worst;
    // listen_after_bind blocks its thread until stop is called, so joining first would hang. The
    // join must still come before the server goes out of scope, as the thread uses it by
    // reference.
    server.stop();
    serving.join();
    Secrets::useKeychain(nullptr);
}
BENCHMARK(BM_MainThreadStallDuringARequest)->Unit(benchmark::kMillisecond)->Iterations(20);
