// Keep-awake against the desktop's services: a stand-in screen saver and a stand-in logind on the
// test's own session bus, and the X screen saver of the test's own X server.
#include "island/HubFixture.h"
#include "onair/Awake.h"
#include "platform/x11/DbusPowerInhibit.h"
#include "support/PulseRig.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <set>
#include <unistd.h>
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

using onair::Awake;
using testing_support::HubFixture;
using testing_support::PulseRig;

namespace {

// Like the desktop's, it lets go of the cookies of a caller that leaves the bus.
class StandInScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::vector<std::string> calls;
    // Cookies that hold the desktop awake now. They leave through UnInhibit or when their caller
    // drops off the bus.
    std::set<uint> active;
    // Which bus name asked for each cookie, so that those of a departed caller can be found.
    std::map<uint, QString> owners;
    // Raised before use, so the first cookie handed out is 42 and the second 43, the numbers the
    // tests expect.
    uint next = 41;
    QDBusServiceWatcher watcher;

    explicit StandInScreenSaver(const QDBusConnection& bus) {
        watcher.setConnection(bus);
        watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
            for (auto it = owners.begin(); it != owners.end();)
                if (it->second == name) {
                    active.erase(it->first);
                    // erase returns the following entry, which lets the loop go on safely after
                    // removing the current one.
                    it = owners.erase(it);
                } else
                    ++it;
        });
    }

public slots:
    // message() belongs to the D-Bus call being served, so the caller's name can be had only when
    // this slot is called over the bus. Watching that name is what later brings the release.
    uint Inhibit(const QString& app, const QString& why) {
        calls.push_back("Inhibit " + app.toStdString() + " / " + why.toStdString());
        active.insert(++next);
        owners[next] = message().service();
        watcher.addWatchedService(message().service());
        return next;
    }
    // The entry in owners stays. When the caller leaves later on, erasing a cookie that is no
    // longer active does nothing.
    void UnInhibit(uint cookie) {
        calls.push_back("UnInhibit " + std::to_string(cookie));
        active.erase(cookie);
    }
};

class StandInLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::vector<std::string> calls;
    int readEnd = -1; // EOF here once every copy of the handed-out descriptor is closed
    ~StandInLogind() override {
        if (readEnd >= 0) ::close(readEnd);
    }
    // Asks without waiting whether the writing side of the pipe has hung up. Before the first
    // Inhibit readEnd is -1, which poll ignores, so the answer is then false.
    bool released() const {
        pollfd p{readEnd, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        calls.push_back(what.toStdString() + " " + who.toStdString() + " / " + why.toStdString() + " " +
                        mode.toStdString());
        int fds[2];
        // Without a pipe the caller gets an invalid descriptor and so nothing to hold.
        if (::pipe(fds) != 0) return {};
        // One pipe is followed at a time: a new request gives up the reading end of the one
        // before.
        if (readEnd >= 0) ::close(readEnd);
        readEnd = fds[0];
        // If our own writing end stayed open, the pipe could not hang up when the caller let go,
        // and released() would stay false.
        QDBusUnixFileDescriptor handed(fds[1]); // a copy; ours closes now
        ::close(fds[1]);
        return handed;
    }
};

QDBusConnection connection(const char* name) {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

// The X screen saver's state as the server reports it.
int saverState() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Errors are not asked for, so a failed query comes back as a null reply and turns into -1,
    // which equals none of the saver's states.
    auto* reply = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root), nullptr);
    const int state = reply ? reply->state : -1;
    // xcb hands over replies as allocated memory that the caller must free.
    std::free(reply);
    xcb_disconnect(c);
    return state;
}

} // namespace

class PowerInhibitTest : public HubFixture {
protected:
    // No bus listens at this path, so the connection is never up and stands for a bus that is
    // missing.
    QDBusConnection none{QDBusConnection::connectToBus(QString("unix:path=/nonexistent"), "none")};

    // Qt keeps a named connection after the object is gone, so it has to be removed by name.
    void TearDown() override { QDBusConnection::disconnectFromBus("none"); }
};

TEST_F(PowerInhibitTest, TheScreenSaverServiceHoldsUntilTheTimeIsUpAndOneAtATime) {
    QDBusConnection bus = connection("screensaver");
    StandInScreenSaver saver(bus);
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    platform::DbusPowerInhibit power(QDBusConnection::sessionBus(), none, nullptr);
    auto awake = std::make_unique<Awake>(Awake::Deps{hub(), clock, power});

    awake->start(2);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return awake->on(); }));
    EXPECT_EQ(saver.calls, std::vector<std::string>{"Inhibit Tulo / Tulo: stay awake"});
    awake->start(1);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return awake->on() && saver.calls.size() == 3; }));
    // The release comes second in the list, before the new request, so two cookies are at no time
    // held together.
    EXPECT_EQ(saver.calls[1], "UnInhibit 42");
    EXPECT_EQ(saver.active, std::set<uint>{43});

    // One hour is the length of the second start; the first start's two hours no longer matter.
    clock.advance(3600);
    awake->tick(clock.now());
    EXPECT_EQ(shownTitle(), "Your Mac can sleep again");
    ASSERT_TRUE(PulseRig::waitUntil([&] { return saver.active.empty(); }));
    EXPECT_EQ(saver.calls.back(), "UnInhibit 43");
    awake.reset();
    bus.unregisterService("org.freedesktop.ScreenSaver");
    QDBusConnection::disconnectFromBus("screensaver");
}

TEST_F(PowerInhibitTest, WithoutAScreenSaverServiceLogindHoldsByADescriptorClosedOnStop) {
    QDBusConnection bus = connection("logind");
    StandInLogind logind;
    ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    int suspends = 0;
    // A hold that does nothing; the test only needs to know how often one was asked for.
    struct Counted final : platform::PowerInhibit::Hold {};
    // The session bus has no screen saver; the "system bus" is the stand-in's.
    platform::DbusPowerInhibit power(QDBusConnection::sessionBus(), connection("system"), [&] {
        ++suspends;
        return std::make_unique<Counted>();
    });
    Awake awake(Awake::Deps{hub(), clock, power});
    awake.start(std::nullopt);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return awake.on(); }));
    EXPECT_EQ(logind.calls, std::vector<std::string>{"idle Tulo / Tulo: stay awake block"});
    EXPECT_EQ(suspends, 1) << "logind's lock does not reach the X server's own blanking";
    // The hold lives as long as the descriptor is open, so the pipe must not have hung up yet.
    EXPECT_FALSE(logind.released());
    awake.stop(false);
    EXPECT_TRUE(PulseRig::waitUntil([&] { return logind.released(); }));
    QDBusConnection::disconnectFromBus("system");
    QDBusConnection::disconnectFromBus("logind");
}

TEST_F(PowerInhibitTest, WithNeitherServiceTheXScreenSaverIsSuspended) {
    // Sets the saver to come on after 1 s without input, short enough for the test to wait for in
    // real time.
    QProcess::execute("xset", {"s", "1", "0"});
    platform::DbusPowerInhibit power(none, none, &platform::DbusPowerInhibit::suspendScreenSaver);
    Awake awake(Awake::Deps{hub(), clock, power});
    awake.start(1);
    ASSERT_TRUE(PulseRig::waitUntil([&] { return awake.on(); }));
    // The saver would come on after 1 s of idle; it stays away while held.
    QElapsedTimer t;
    t.start();
    bool stayedOff = true;
    // The state is read about every 100 ms for 3 s, three times the saver's delay. A single
    // reading other than off, a failed query included, makes the result false for good.
    while (t.elapsed() < 3000) {
        stayedOff = stayedOff && saverState() == XCB_SCREENSAVER_STATE_OFF;
        QThread::msleep(100);
    }
    EXPECT_TRUE(stayedOff);
    awake.stop(false);
    EXPECT_TRUE(PulseRig::waitUntil([] { return saverState() == XCB_SCREENSAVER_STATE_ON; }, 4000))
        << "released, the saver comes on again";
    // The setting lives in the X server and outlasts this process's calls, so it is turned off
    // again here.
    QProcess::execute("xset", {"s", "off"});
}

TEST_F(PowerInhibitTest, NothingThatHoldsLeavesKeepAwakeOff) {
    // With both buses missing, the function given last is the only one left to ask, and it returns
    // no hold.
    platform::DbusPowerInhibit power(none, none,
                                     [] { return std::unique_ptr<platform::PowerInhibit::Hold>(); });
    Awake awake(Awake::Deps{hub(), clock, power});
    awake.start(1);
    // Waits for the asking to end, because on() is false from the beginning and would prove
    // nothing by itself.
    EXPECT_TRUE(PulseRig::waitUntil([&] { return !awake.asking(); }));
    EXPECT_FALSE(awake.on());
    EXPECT_EQ(shownTitle(), "(none)");
}

TEST_F(PowerInhibitTest, AProcessThatIsKilledLetsGoOfItsHold) {
    QDBusConnection bus = connection("services");
    StandInScreenSaver saver(bus);
    StandInLogind logind;
    // Both objects are exported throughout, but a service is found by its name, and the names are
    // registered one at a time below.
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
    auto holdThenKill = [&](const QStringList& args, const std::function<bool()>& released) {
        QProcess holder;
        holder.start(QStringLiteral(TULO_POWER_HOLDER), args);
        EXPECT_TRUE(PulseRig::waitUntil([&] {
            holder.waitForReadyRead(10);
            return holder.canReadLine();
        }));
        EXPECT_EQ(holder.readLine().trimmed(), "held");
        EXPECT_FALSE(released());
        // A killed process runs no cleanup code, so whatever frees the hold has to come from the
        // bus or the system.
        holder.kill();
        holder.waitForFinished();
        EXPECT_TRUE(PulseRig::waitUntil(released));
    };
    SCOPED_TRACE("screen saver");
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    holdThenKill({}, [&] { return saver.active.empty(); });
    EXPECT_EQ(saver.calls.size(), 1u) << "released by leaving the bus, not by a call";
    bus.unregisterService("org.freedesktop.ScreenSaver");
    SCOPED_TRACE("logind");
    ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
    // The system closes a dead process's descriptors, so the pipe hangs up and released() turns
    // true without a word from the holder.
    holdThenKill({"logind"}, [&] { return logind.released(); });
    bus.unregisterService("org.freedesktop.login1");
    QDBusConnection::disconnectFromBus("services");
}

#include "PowerInhibitTest.moc"
