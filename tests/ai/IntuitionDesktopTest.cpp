// Smart mode's away and back from the desktop itself: a stand-in logind on the test's own bus
// sends sleep and wake and takes the session's seat away, and the test's own X server blanks its
// screen with `xset s activate` and wakes it with `xset s reset`.
#include "ai/Intuition.h"
#include "island/HubFixture.h"
#include "platform/x11/LogindPresence.h"
#include "platform/x11/ScreenSaverPresence.h"
#include "shell/Workspace.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing_support::HubFixture;
using testing_support::waitFor;

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// The class info sets the interface name under which Qt exports the slots; otherwise Qt would
// derive one from the class name. Because Q_OBJECT stands in a source file, the moc output is
// included at the end.
class StandInLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Tells a test that the watcher has looked up its session.
    int asked = 0;

public slots:
    // Qt exports a slot under its own name and parameter types, so renaming it or changing uint
    // would break the D-Bus call.
    QDBusObjectPath GetSessionByPID(uint) {
        ++asked;
        return QDBusObjectPath(sessionPath);
    }
};

// A timer that is never running and ignores its calls, which keeps focus out of the away and back
// rules.
struct TimerFocus final : services::Focus {
    bool running() const override { return false; }
    void start(int, bool) override {}
    void end() override {}
    void togglePause() override {}
    void tick(base::WallTime) override {}
    void updateGlow() override {}
    std::optional<LiveItem> live() const override { return std::nullopt; }
};

} // namespace

class IntuitionDesktopTest : public HubFixture {
protected:
    QDBusConnection logindBus{QDBusConnection::connectToBus(QDBusConnection::SessionBus, "stand-in-login1")};
    StandInLogind logind;
    TimerFocus focus;
    std::vector<platform::Presence*> sources;
    std::unique_ptr<platform::LogindPresence> sleepWake;
    std::unique_ptr<platform::ScreenSaverPresence> saver;
    std::unique_ptr<ai::Intuition> smart;

    void SetUp() override {
        HubFixture::SetUp();
        // The name and the object are on the bus before LogindPresence is made, so its question
        // about the session finds someone to answer.
        ASSERT_TRUE(logindBus.registerService(platform::LogindPresence::service));
        ASSERT_TRUE(logindBus.registerObject(platform::LogindPresence::managerPath, &logind,
                                             QDBusConnection::ExportAllSlots));
        sleepWake = std::make_unique<platform::LogindPresence>(QDBusConnection::sessionBus());
        saver = std::make_unique<platform::ScreenSaverPresence>();
        // Coming back offers nothing when there are no desks, so one is needed for the welcome.
        Workspace w;
        w.id = "D1";
        w.name = "Writing";
        smart = std::make_unique<ai::Intuition>(ai::Intuition::Deps{clock,
                                                                    defaults,
                                                                    hub(),
                                                                    fakes.context,
                                                                    focus,
                                                                    fakes.agents,
                                                                    fakes.explainer,
                                                                    fakes.desks,
                                                                    fakes.recipes,
                                                                    fakes.onAir,
                                                                    [w] { return std::vector<Workspace>{w}; },
                                                                    {},
                                                                    {sleepWake.get(), saver.get()},
                                                                    "com.dorvent.tulo",
                                                                    [] { return std::string("UTC"); },
                                                                    {}});
        // Switched on before the start, since no welcome is offered while smart mode is off.
        hub().update([](TuloConfig& c) { c.intelligent = true; });
        smart->start();
    }
    void TearDown() override {
        // Smart mode was given plain pointers to the two sources, so it goes before them; saver
        // follows with the fixture's members.
        smart.reset();
        sleepWake.reset();
        // Frees the service name and the connection name, as the next test's fixture claims both
        // again.
        logindBus.unregisterService(platform::LogindPresence::service);
        QDBusConnection::disconnectFromBus("stand-in-login1");
    }

    // Sends the signal until its effect shows: the watcher's match rules reach the bus on a
    // connection of their own, so the first copy may go out before they are in place.
    bool sendUntil(const QDBusMessage& signal, const std::function<bool()>& done) {
        // Up to forty sends. Repeats do no harm: a second away keeps the first time, and a back
        // when already back changes nothing.
        for (int i = 0; i < 40; ++i) {
            logindBus.send(signal);
            if (waitFor(done, 100)) return true;
        }
        return false;
    }
    // logind sends true just before sleep and false after waking.
    static QDBusMessage prepareForSleep(bool sleeping) {
        QDBusMessage m = QDBusMessage::createSignal(platform::LogindPresence::managerPath,
                                                    "org.freedesktop.login1.Manager", "PrepareForSleep");
        m << sleeping;
        return m;
    }
    // The arguments follow the standard signal: interface, changed values, names of invalidated
    // properties. The empty list has to be there, or the signature would not match.
    static QDBusMessage active(bool on) {
        QDBusMessage m =
            QDBusMessage::createSignal(sessionPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        m << QStringLiteral("org.freedesktop.login1.Session") << QVariantMap{{QStringLiteral("Active"), on}}
          << QStringList{};
        return m;
    }
    // Returns the exit code, or a negative number when the program cannot be started, so comparing
    // with 0 also catches an absent xset.
    static int xset(const QString& what) {
        return QProcess::execute(QStringLiteral("xset"), {QStringLiteral("s"), what});
    }
};

TEST_F(IntuitionDesktopTest, WakingSixteenMinutesAfterSleepOffersTheDeskAfterAMoment) {
    // Away must be noted before the clock moves; otherwise the sixteen minutes would fall before
    // its start and not count.
    ASSERT_TRUE(sendUntil(prepareForSleep(true), [this] { return smart->awaySince().has_value(); }));
    clock.setWall(clock.now() + 16min); // asleep: only the wall clock moves
    ASSERT_TRUE(sendUntil(prepareForSleep(false), [this] { return !smart->awaySince(); }));
    // The offer comes 1.5 s after the return: nothing yet at 1.4 s, there at 1.5 s.
    clock.advance(1.4);
    EXPECT_EQ(shownTitle(), "(none)");
    clock.advance(0.1);
    ASSERT_EQ(shownTitle(), "Welcome back");
    EXPECT_EQ(hub().alert()->detail, "Pick up Writing where you left it?");
}

TEST_F(IntuitionDesktopTest, AnotherSessionTakingTheSeatIsAway) {
    // The session's path comes from this call, so its signals are sent after the question has been
    // asked.
    ASSERT_TRUE(waitFor([this] { return logind.asked == 1; }));
    // Losing the seat shows as Active turning false on the session, with no sleep signal involved.
    ASSERT_TRUE(sendUntil(active(false), [this] { return smart->awaySince().has_value(); }));
    ASSERT_TRUE(sendUntil(active(true), [this] { return !smart->awaySince(); }));
}

TEST_F(IntuitionDesktopTest, TheScreenSaverBlankingIsAwayAndItsResetIsBack) {
    // This blanks the real screen of the test's X server, so no signal has to be repeated here:
    // the wait alone follows the change.
    ASSERT_EQ(xset("activate"), 0);
    ASSERT_TRUE(waitFor([this] { return smart->awaySince().has_value(); }));
    ASSERT_EQ(xset("reset"), 0);
    EXPECT_TRUE(waitFor([this] { return !smart->awaySince(); }));
}

#include "IntuitionDesktopTest.moc"
