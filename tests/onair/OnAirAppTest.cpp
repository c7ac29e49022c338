// The real program against the test's own sound server and X server: its mute hot key mutes
// every microphone, and a copy killed while muted starts again muted, so one press unmutes.
#include "support/PulseRig.h"
#include "support/TestEnv.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

using testing_support::PulseRig;
using testing_support::ScratchDir;

namespace {

class Running {
public:
    explicit Running(const ScratchDir& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
        env.insert("XDG_DATA_HOME", QString::fromStdString(home.file("data")));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(TULO_BINARY), {});
    }
    ~Running() { kill(); }
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Waits (a safety net, not a timing check) until the log holds `text`.
    bool waitFor(const QByteArray& text, int ms = 15000) {
        const QDeadlineTimer deadline(ms);
        while (!out_.contains(text) && !deadline.hasExpired()) {
            if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
            out_ += process_.readAll();
        }
        out_ += process_.readAll();
        return out_.contains(text);
    }
    const QByteArray& log() const { return out_; }

private:
    QProcess process_;
    QByteArray out_;
};

// Presses the mute hot key until `done` holds: the first presses may come before the app has
// its keys or the server's listing.
bool pressUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 10 && !done(); ++i) {
        QProcess::execute("xdotool", {"key", "ctrl+alt+x"});
        PulseRig::waitUntil(done, 1000);
    }
    return done();
}

} // namespace

TEST(OnAirApp, TheHotKeyMutesEverywhereAndAKilledCopyStartsAgainMuted) {
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    ASSERT_GE(rig.addSource("mic_a"), 0);
    ASSERT_GE(rig.addSource("mic_b"), 0);
    auto muted = [&](bool on) { return rig.sourceMuted("mic_a") == on && rig.sourceMuted("mic_b") == on; };
    ScratchDir home;
    {
        Running first(home);
        ASSERT_TRUE(first.waitFor("Tulo: started")) << first.log().toStdString();
        ASSERT_TRUE(pressUntil([&] { return muted(true); })) << first.log().toStdString();
        first.kill();
    }
    EXPECT_TRUE(muted(true)) << "the mute lives in the sound server";
    EXPECT_NE(testing_support::readAll(home.file("config/tulo/defaults.json")).find("tulo.onair.muted"),
              std::string::npos);

    Running second(home);
    ASSERT_TRUE(second.waitFor("still muted: the island starts muted")) << second.log().toStdString();
    ASSERT_TRUE(second.waitFor("Tulo: started")) << second.log().toStdString();
    // Had it not taken the mute back, a press would mute (nothing changes) and the next unmute
    // nothing of its own: the microphones would stay muted however often it is pressed.
    EXPECT_TRUE(pressUntil([&] { return muted(false); })) << second.log().toStdString();
}
