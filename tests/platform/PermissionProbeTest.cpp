// The desktop's permissions on real components: a sound server of the test's own for the
// microphone, the accessibility bus's launcher (at-spi2-core) on the test's own session bus,
// folders the test makes unreadable, and the X server the test runs on.
#include "platform/x11/DesktopPermissionProbe.h"
#include "support/PulseRig.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using platform::DesktopPermissionProbe;
using Status = platform::PermissionProbe::Status;
using testing_support::PulseRig;

namespace {

// One look, waited for; false when it never finished.
bool lookAt(DesktopPermissionProbe& probe) {
    // The accessors report what the latest look found, so tests call this again after each change.
    // The flag is set by the callback, and waitUntil gives up after 5000 ms.
    bool done = false;
    probe.look([&] { done = true; });
    return PulseRig::waitUntil([&] { return done; }, 5000);
}

// The lambdas capture this and read the two lists when the probe asks, so a test can change a list
// between looks without building a new probe. The probe is declared last: it is built after the
// lists it reads and destroyed before them. A copied Probe would still read the lists of the first
// object.
struct Probe {
    std::vector<std::string> ownMuted;
    std::vector<std::string> folders;
    // The functions are, in order, the running apps, the sources this app muted itself, the
    // folders to check and the test for a speech model. The last is left empty here, and the probe
    // then does its own check.
    DesktopPermissionProbe probe{
        DesktopPermissionProbe::Deps{[] { return std::vector<std::string>{"com.spotify.client"}; },
                                     [this] { return ownMuted; },
                                     [this] { return folders; },
                                     {}}};
};

TEST(PermissionProbe, TheMicrophoneFollowsTheDefaultSource) {
    PulseRig rig;
    ASSERT_TRUE(rig.ok()) << rig.error();
    Probe p;
    // Only the sink's monitor: no input to ask for.
    ASSERT_TRUE(lookAt(p.probe));
    // A monitor is listed as a source too, but it only carries what the sink plays, so it does not
    // count as a microphone.
    EXPECT_EQ(p.probe.microphone(), Status::unavailable);
    EXPECT_FALSE(p.probe.soundServerOpen()); // not watched: the look let the server go

    // The new source is made the default explicitly, because the probe judges the default source
    // and the test should not depend on which one the server would pick.
    ASSERT_GE(rig.addSource("mic_a"), 0);
    int rc = -1;
    rig.pactl({"set-default-source", "mic_a"}, &rc);
    ASSERT_EQ(rc, 0);
    // While watching, the connection to the server stays open after a look; watch(false) closes it
    // at once, which the end of the test checks without another look.
    p.probe.watch(true);
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_EQ(p.probe.microphone(), Status::authorized);
    EXPECT_TRUE(p.probe.soundServerOpen());

    // This mute comes from outside the app, with ownMuted still empty, and so reads as denied.
    // Below, the source stays muted and only the list changes, which is enough to turn the answer
    // back to authorized.
    ASSERT_TRUE(rig.setSourceMuted("mic_a", true));
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_EQ(p.probe.microphone(), Status::denied);
    // Muted by this app's own mute everywhere: still allowed.
    p.ownMuted = {"mic_a"};
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_EQ(p.probe.microphone(), Status::authorized);
    p.probe.watch(false);
    EXPECT_FALSE(p.probe.soundServerOpen());
}

TEST(PermissionProbe, NoSoundServerMeansLater) {
    testing_support::ScratchDir dir;
    // The address names a socket in a fresh folder where nothing listens. The look must still
    // finish, and the result is unavailable, not denied, since nobody has refused anything.
    testing_support::ScopedEnv server("PULSE_SERVER", "unix:" + dir.file("nobody-here"));
    Probe p;
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_EQ(p.probe.microphone(), Status::unavailable);
}

// Runs the real accessibility launcher for as long as the object lives and reads its switch over
// the session bus, independently of the probe under test.
class Launcher {
public:
    Launcher() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GSETTINGS_BACKEND", "memory"); // the switch lives in the launcher's memory
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start("/usr/libexec/at-spi-bus-launcher", {});
        // A started process may not have claimed its bus name yet, so the constructor also waits
        // for the name. If the start itself fails, the && skips that wait.
        started_ = process_.waitForStarted(5000) && PulseRig::waitUntil([]() -> bool {
                       return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus");
                   });
    }
    ~Launcher() {
        process_.terminate();
        // terminate only asks the process to leave; one that is still there after 3 s is killed.
        if (!process_.waitForFinished(3000)) process_.kill();
    }
    bool started() const { return started_; }
    std::optional<bool> enabled() const {
        QDBusMessage get = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
        // Properties.Get wraps its value in a D-Bus variant, hence the two steps to unwrap it
        // below. An invalid reply becomes nullopt, so "no answer" is not taken for "switched off".
        QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
        if (!reply.isValid()) return std::nullopt;
        return reply.value().variant().toBool();
    }

private:
    QProcess process_;
    bool started_ = false;
};

TEST(PermissionProbe, AccessibilityIsMissingUntilAllowSwitchesTheBusOn) {
    {
        // This part has to come before the launcher is started. Asking whether the name is
        // registered does not start the service, so the check cannot cause what it looks for.
        Probe none; // no launcher on the bus, and a look starts none
        ASSERT_TRUE(lookAt(none.probe));
        EXPECT_EQ(none.probe.accessibility(), Status::notDetermined);
        EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered("org.a11y.Bus"));
    }
    Launcher launcher;
    ASSERT_TRUE(launcher.started());
    // Comparing the optional with false also fails on nullopt, so this proves that the launcher
    // answered and that the switch is off.
    ASSERT_EQ(launcher.enabled(), false);
    Probe p;
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_EQ(p.probe.accessibility(), Status::notDetermined); // the test's X server has XTest and XInput 2
    // The answer arrives through a callback; the optional keeps "not answered yet" apart from a
    // refusal.
    std::optional<bool> trusted;
    p.probe.requestAccessibility([&](bool t) { trusted = t; });
    ASSERT_TRUE(PulseRig::waitUntil([&] { return trusted.has_value(); }));
    EXPECT_TRUE(*trusted);
    EXPECT_EQ(launcher.enabled(), true);
    Probe fresh; // what a later start reads from the desktop
    ASSERT_TRUE(lookAt(fresh.probe));
    EXPECT_EQ(fresh.probe.accessibility(), Status::authorized);
}

TEST(PermissionProbe, FoldersThatCannotBeListedAreRefused) {
    testing_support::ScratchDir dir;
    const std::string downloads = dir.file("Downloads"), desktop = dir.file("Desktop");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(downloads)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(desktop)));
    // The link points at itself, so resolving it fails with a loop error and not with "no such
    // file", the one failure that is forgiven.
    const std::string loop = dir.file("loop"), file = dir.file("file");
    std::filesystem::create_symlink(loop, loop);
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        bool readable;
    };
    // One bad entry spoils the whole list: {downloads, loop} is refused although downloads can be
    // listed. A missing folder is the exception and is passed over.
    std::vector<Case> cases = {
        {"both list", {downloads, desktop}, true},
        {"a folder that does not exist is skipped", {downloads, dir.file("none")}, true},
        {"a link that loops", {downloads, loop}, false},
        {"a file where the folder should be", {file, desktop}, false},
    };
    if (::geteuid() != 0) { // the superuser lists anything
        const std::string locked = dir.file("locked");
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(locked)));
        ::chmod(locked.c_str(), 0);
        cases.push_back({"a folder without read permission", {downloads, locked}, false});
    }
    for (const Case& c : cases)
        EXPECT_EQ(DesktopPermissionProbe::listable(c.folders), c.readable) << c.name;

    // The same rule seen through a look: the result follows the folders given at that moment, and
    // an earlier refusal does not stick.
    Probe p;
    p.folders = {downloads, loop};
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_FALSE(p.probe.foldersReadable());
    p.folders = {downloads, desktop};
    ASSERT_TRUE(lookAt(p.probe));
    EXPECT_TRUE(p.probe.foldersReadable());
    ::chmod(dir.file("locked").c_str(), 0700);
}

TEST(PermissionProbe, SpeechScreenAndApps) {
    Probe p;
    ASSERT_TRUE(lookAt(p.probe));
    // The speech check below depends on this model being installed, so a machine without it stops
    // here with a clear cause.
    ASSERT_TRUE(std::filesystem::exists("/usr/share/pocketsphinx/model/en-us/en-us/mdef"));
    EXPECT_EQ(p.probe.speech(), Status::authorized);
    EXPECT_TRUE(p.probe.screenCapture());
    EXPECT_EQ(p.probe.runningApps(), std::vector<std::string>{"com.spotify.client"});
    // Automation is answered from the list of running apps: the app on it is granted, one that is
    // not on it is notFound.
    EXPECT_EQ(p.probe.automation("com.spotify.client"), DesktopPermissionProbe::granted);
    EXPECT_EQ(p.probe.automation("com.google.Chrome"), DesktopPermissionProbe::notFound);

    // The last function now reports that there is no model, which gives denied even though the
    // model file is installed. The first two are left empty, and the look still has to finish.
    DesktopPermissionProbe noModel{DesktopPermissionProbe::Deps{
        {}, {}, [] { return std::vector<std::string>{}; }, [] { return false; }}};
    ASSERT_TRUE(lookAt(noModel));
    EXPECT_EQ(noModel.speech(), Status::denied);
}

} // namespace
