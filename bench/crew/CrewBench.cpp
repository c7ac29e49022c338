// The crew client's hot paths (budgets: the tick under 20 us, a sync of three boards of 50
// members on loopback under 30 ms, reading one such board under 1 ms).
#include "base/Defaults.h"
#include "base/ManualScheduler.h"
#include "crew/Crew.h"
#include "island/Engine.h"
#include "island/FakeNeighbours.h"
#include "island/Hub.h"
#include "platform/fake/FakeHaptics.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeKeychain.h"
#include "platform/fake/FakeSounds.h"
#include "shell/Secrets.h"
#include "support/CrewServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times the crew client at three depths: a tick with nothing due, a whole sync against a
// CrewServer, and the parsing of one board with no client at all. Rig joins crew::Crew to fakes
// and to the server's address, and report() writes the member JSON that both the server and the
// parser are fed. CountingVisits stands where the client reports its boards, and its counter is
// how the sync benchmark knows that a round has ended. That wait needs Qt's event loop, so main
// makes the application object before it runs the benchmarks.
struct CountingVisits final : services::Visits {
    int notices = 0;
    void victoryLap(int) override {}
    void notice(const std::vector<services::CrewBoard>&, const std::vector<services::CrewBoard>&,
                const std::string&) override {
        ++notices;
    }
};

std::string report(int i) {
    char id[9];
    // The letter, seven digits and the closing null fill the nine bytes exactly: 49 gives
    // M0000049. An i of more than seven digits would be cut short.
    std::snprintf(id, sizeof id, "M%07d", i);
    // Built by appending: gcc -O3 mistakes a chain of + on literals for an overlapping copy.
    std::string out = R"({"id":")";
    out += id;
    out += R"(","name":"Member )";
    out += std::to_string(i);
    out += R"(","avatar":"jax","buddy":"Pip","today":)";
    out += std::to_string(i);
    out += R"(,"week":300,"streak":4,"day":"2026-03-10","focusAt":1773140000,"focusMin":25,"seen":)";
    out += std::to_string(i);
    out += "}";
    return out;
}

struct Rig {
    base::ManualScheduler clock;
    base::MemoryDefaults defaults;
    platform::FakeSounds sounds;
    platform::FakeHaptics haptics;
    testing_support::FakeNeighbours fakes;
    Engine engine{fakes.neighbours, clock};
    Hub hub{Hub::Deps{clock, defaults, engine, fakes.neighbours, sounds, haptics,
                      [](const std::string&) { return IslandGeometry{}; }}};
    platform::FakeIdleTime idle;
    CountingVisits visits;
    crew_test::CrewServer server;
    // Held by pointer so that the constructor can put the keychain and the clock in place before
    // the client exists.
    std::unique_ptr<crew::Crew> crew;

    Rig() {
        Secrets::useKeychain(std::make_shared<platform::FakeKeychain>());
        // Noon UTC on the day that report() writes, and 4000 s after its focusAt, so the 25
        // minutes (1500 s) of focus are already over.
        clock.setWall(base::WallTime(std::chrono::seconds(1773144000)));
        crew = std::make_unique<crew::Crew>(crew::Crew::Deps{clock, defaults, hub, idle, fakes.focus,
                                                             fakes.buddy, visits, [] { return std::nullopt; },
                                                             server.base(), nullptr, nullptr, "UTC"});
        defaults.setText(crew::Crew::nameKey, "Ana");
    }
    ~Rig() {
        // The client goes first, while the fake keychain is still installed and the members it was
        // given are still alive.
        crew.reset();
        Secrets::useKeychain(nullptr);
    }
};

// A working second of a user in three crews whose sync is not due.
void BM_CrewTick(benchmark::State& state) {
    Rig rig;
    rig.defaults.setTexts(crew::Crew::codesKey, {"AAAAAA", "BBBBBB", "CCCCCC"});
    rig.crew->tick(rig.clock.now()); // the first tick syncs; later ones are the usual case
    // The clock is not advanced between ticks, so the time for another sync does not come round.
    for (auto _ : state)
        rig.crew->tick(rig.clock.now());
}
BENCHMARK(BM_CrewTick)->Unit(benchmark::kMicrosecond);

void BM_CrewSyncThreeBoardsOfFifty(benchmark::State& state) {
    Rig rig;
    std::vector<std::string> reports;
    for (int i = 0; i < 50; ++i)
        reports.push_back(report(i));
    for (const char* code : {"AAAAAA", "BBBBBB", "CCCCCC"})
        rig.server.addCrew(code, "Crew " + std::string(code), reports);
    rig.defaults.setTexts(crew::Crew::codesKey, {"AAAAAA", "BBBBBB", "CCCCCC"});
    for (auto _ : state) {
        // The counter is never reset, so each round takes its own starting value. It is read
        // before sync() so that a notice given during the call itself would also end the wait.
        const int before = rig.visits.notices;
        rig.crew->sync();
        while (rig.visits.notices == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Checked once, outside the timing. A round that reached notice() without its boards would
    // otherwise pass for a fast sync.
    if (rig.crew->boards().size() != 3 || rig.crew->boards()[0].members.size() != 50)
        state.SkipWithError("the boards did not arrive");
}
BENCHMARK(BM_CrewSyncThreeBoardsOfFifty)->Unit(benchmark::kMillisecond);

void BM_CrewReadBoardOfFifty(benchmark::State& state) {
    std::string body = R"({"code":"AAAAAA","title":"Night owls","members":[)";
    for (int i = 0; i < 50; ++i) {
        // JSON allows no comma after the last member, so each one but the first brings its own in
        // front.
        if (i > 0) body += ",";
        body += report(i);
    }
    body += "]}";
    for (auto _ : state) {
        auto board = crew::readBoard(body);
        benchmark::DoNotOptimize(board);
    }
    // Turns the time into a throughput: 1000 iterations over a body of 9000 bytes count as 9 MB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CrewReadBoardOfFifty)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the benchmark library's own flags out of argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
