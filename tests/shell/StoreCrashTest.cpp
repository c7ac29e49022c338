// Crash safety: a child changes the store in a tight loop and is killed with SIGKILL at random
// moments. After every kill the file must parse and hold a state the child actually reached,
// never an older one than before, and nothing may have been set aside.
#include "CrashSequence.h"
#include "shell/StoreFile.h"
#include "base/ManualScheduler.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

TEST(StoreCrash, KilledMidChangeTheFileAlwaysHoldsAStateTheStoreReached) {
    testing_support::ScratchDir scratch;
    const std::string dir = scratch.file("Tulo");
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> delayMs(0, 40);
    long last = 0;
    int progressed = 0;
    for (int round = 0; round < 220; ++round) {
        QProcess child;
        child.start(TULO_STORE_CHILD, {"store", QString::fromStdString(dir)});
        ASSERT_TRUE(child.waitForStarted(5000));
        // Timed from the end of loading, so the kills land among the writes however slowly the
        // child starts (a loaded machine, a sanitizer build).
        if (!child.waitForReadyRead(30000)) {
            child.kill();
            child.waitForFinished(5000);
            FAIL() << (child.exitCode() == 3 ? "the child found a state it never wrote"
                                             : "the child did not start")
                   << " (round " << round << ")";
        }
        QThread::msleep(static_cast<unsigned long>(delayMs(random)));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(5000));

        const std::string path = dir + "/store.json";
        if (!fs::exists(path)) {
            ASSERT_EQ(last, 0) << "store.json vanished (round " << round << ")";
            continue;
        }
        const auto file = StoreFile::decode(testing_support::readAll(path));
        ASSERT_TRUE(file) << "store.json does not parse after kill " << round;
        const auto done = crash::changesDone(file->items);
        ASSERT_TRUE(done) << "store.json holds a state no prefix of the changes gives (round " << round
                          << ")";
        ASSERT_GE(*done, last) << "store.json went back in time (round " << round << ")";
        if (*done > last) ++progressed;
        last = *done;
        // Nothing set aside; at most the temporary file of the write this kill cut short, which
        // the next start removes.
        int leftovers = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            ASSERT_FALSE(name.starts_with("store-unreadable-")) << name << " after kill " << round;
            if (name != "store.json" && name != "Captures") ++leftovers;
        }
        ASSERT_LE(leftovers, 1) << "temporary files pile up (round " << round << ")";
    }
    // The kills landed while the child was busy changing, not only before it began.
    RecordProperty("kills_with_progress", progressed);
    EXPECT_GT(progressed, 50);
    base::ManualScheduler clock;
    Store store(dir, clock);
    EXPECT_FALSE(store.memoryOnly());
    EXPECT_EQ(crash::changesDone(store.items()), last);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}
