// The shared sound-server rig: what other tests rely on it to do.
#include "support/PulseRig.h"

#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

using testing_support::PulseRig;

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(PulseRig, PrivateServerWithNullSinkSourcesAndClients) {
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    // The rig puts its address into this process's own environment, so a client started later
    // without naming a server connects to the private one.
    EXPECT_EQ(std::getenv("PULSE_SERVER"), rig.server());
    EXPECT_EQ(rig.pactl({"get-default-sink"}), PulseRig::kSink);

    ASSERT_GE(rig.addSource("mic_a"), 0);
    const int fed = rig.addFedSource("mic_b");
    ASSERT_GE(fed, 0);
    const std::string sources = rig.pactl({"list", "short", "sources"});
    EXPECT_TRUE(has(sources, "mic_a")) << sources;
    EXPECT_TRUE(has(sources, "mic_b")) << sources;
    EXPECT_EQ(rig.pactl({"get-default-sink"}), PulseRig::kSink) << "a fed source moved the default sink";

    EXPECT_EQ(rig.sourceMuted("mic_a"), false);
    ASSERT_TRUE(rig.setSourceMuted("mic_a", true));
    EXPECT_EQ(rig.sourceMuted("mic_a"), true);
    // A source that does not exist gives nullopt, not false, so a caller can tell "not muted" from
    // "not there".
    EXPECT_EQ(rig.sourceMuted("no_such_source"), std::nullopt);

    // The list is taken before recording starts because a live recorder process may not have
    // opened its stream yet; the wait below ends once the list differs.
    const std::string before = rig.pactl({"list", "short", "source-outputs"});
    const int rec = rig.record("mic_a");
    ASSERT_GT(rec, 0);
    EXPECT_TRUE(PulseRig::waitUntil([&] {
        return rig.pactl({"list", "short", "source-outputs"}) != before;
    }));
    rig.stop(rec);
    EXPECT_FALSE(rig.running(rec));

    const int tone = rig.playTone(440, 2, PulseRig::feedSink("mic_b"));
    ASSERT_GT(tone, 0);
    EXPECT_TRUE(PulseRig::waitUntil([&] { return !rig.pactl({"list", "short", "sink-inputs"}).empty(); }));
    EXPECT_TRUE(rig.running(tone));
    EXPECT_TRUE(rig.unloadModule(fed));
    // In the short list a tab follows the name, so "mic_b\t" does not match a longer name that
    // only begins with mic_b.
    EXPECT_FALSE(has(rig.pactl({"list", "short", "sources"}), "mic_b\t"));
}

TEST(PulseRig, EnvironmentRestoredAndDaemonGoneAfterward) {
    const char* old = std::getenv("PULSE_SERVER");
    const std::string before = old ? old : "";
    std::string server;
    {
        // The inner scope destroys the rig before the checks below, so the address is copied out
        // first.
        PulseRig rig;
        ASSERT_TRUE(rig.ok()) << rig.error();
        server = rig.server();
    }
    const char* now = std::getenv("PULSE_SERVER");
    EXPECT_EQ(now ? std::string(now) : std::string(), before);
    QProcess probe;
    // The old address is passed with -s, so the restored PULSE_SERVER has no say in which server
    // is asked.
    probe.start("pactl", {"-s", QString::fromStdString(server), "info"});
    ASSERT_TRUE(probe.waitForFinished(5000));
    EXPECT_NE(probe.exitCode(), 0) << "the first daemon still answers";
    PulseRig second;
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_NE(second.server(), server);
}
