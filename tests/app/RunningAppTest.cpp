// The real `tulo` program on the test's own X server and session bus: what reaches a running
// copy over the hand-over (links, second launches, hostile calls) and how it ends on a signal.
#include "app/SingleInstance.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

using testing_support::ScratchDir;

namespace {

// One running copy with a home of its own; everything it logs is kept.
class Running {
public:
    // The child inherits the test's environment, so it shares the X server and session bus, while
    // its settings and data go under home_. Merged channels put stdout and stderr into one log.
    // start() does not wait for the program to come up; tests wait for "Tulo: started" before
    // relying on it.
    explicit Running(const QStringList& args = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home_.file("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(home_.file("data")));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QStringLiteral(TULO_BINARY), args);
    }
    // Kills rather than asks, so a copy that ignores a polite request cannot outlive its test. The
    // wait comes before the members go, so the home directory is still there while the process
    // ends.
    ~Running() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Waits (a safety net, not a timing check) until the log holds `text`.
    bool waitFor(const QByteArray& text, int ms = 15000) {
        // One deadline covers the whole wait: each new piece of output uses up what is left of it
        // instead of starting it again. waitForReadyRead also returns false once the process has
        // ended, so a crashed copy ends the loop early.
        const QDeadlineTimer deadline(ms);
        while (!out_.contains(text) && !deadline.hasExpired()) {
            if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
            out_ += process_.readAll();
        }
        // Takes whatever is still buffered, so the answer and log() include output that came in
        // before a failed wait, or while the text was already found.
        out_ += process_.readAll();
        return out_.contains(text);
    }
    // Counts over the whole log since launch, not since this call. Callers therefore pass a
    // running total: 1 for the first link, 2 for the second.
    bool waitForCount(const QByteArray& text, qsizetype count, int ms = 15000) {
        const QDeadlineTimer deadline(ms);
        while (out_.count(text) < count && !deadline.hasExpired()) {
            if (!process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
            out_ += process_.readAll();
        }
        out_ += process_.readAll();
        return out_.count(text) >= count;
    }
    // True only if the exit is seen within `ms`; QProcess also answers false for a process already
    // known to have finished, so call it once. Reading after the exit puts the last lines, such as
    // "Tulo: quit", into the log.
    bool finish(int ms = 10000) {
        const bool done = process_.waitForFinished(ms);
        out_ += process_.readAll();
        return done;
    }
    // A live reference, as fresh as the last waitFor, waitForCount or finish; reading it does not
    // fetch new output.
    const QByteArray& log() const { return out_; }
    QProcess& process() { return process_; }

private:
    // Declared before process_ and so destroyed after it.
    ScratchDir home_;
    QProcess process_;
    QByteArray out_;
};

// Blocks until an answer, an error or the timeout. Failures come back as an error message, so
// callers look at the type or the error name.
QDBusMessage call(const QString& interface, const QString& method, const QString& argument) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(SingleInstance::serviceName),
                                       QString::fromLatin1(SingleInstance::objectPath), interface, method);
    m << argument;
    // Well under the bus's 25 s default: a copy that lost its connection never answers.
    return QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
}

// True means that the call was answered, not that the link was accepted: an over-long link gets a
// normal reply too and is only reported in the log.
bool open(const QString& url) {
    return call(QStringLiteral("com.dorvent.tulo.App"), QStringLiteral("Open"), url).type() ==
           QDBusMessage::ReplyMessage;
}

// Pads to exactly `n` characters in total: the prefix has 15, so 9000 gives 8985 letters. `n` must
// be at least 15.
QString linkOfLength(qsizetype n) {
    QString url = QStringLiteral("tulo://setup?c=");
    url += QString(n - url.size(), QLatin1Char('A'));
    return url;
}

TEST(RunningApp, LinksUpToTheLongestSetupLinkArriveOnBothPaths) {
    // A full setup link is about 8.3k characters.
    Running first({linkOfLength(9000)});
    ASSERT_TRUE(first.waitFor("Tulo: started")) << first.log().toStdString();
    EXPECT_TRUE(first.waitFor("link arrived: tulo://setup")) << "as the first launch's argument\n"
                                                             << first.log().toStdString();

    struct Case {
        qsizetype length;
        bool arrives;
    };
    // Counts the marker links sent so far, since waitForCount looks at the whole log.
    int opens = 0;
    for (const Case c : {Case{9000, true}, Case{SingleInstance::maxUrlLength, true},
                         Case{SingleInstance::maxUrlLength + 1, false}}) {
        // Taken before sending, because earlier setup links are in the log as well. It is 1 at
        // first, from the launch argument, then 2, then 3, and the refused link must leave it at
        // 3.
        const qsizetype before = first.log().count("link arrived: tulo://setup");
        ASSERT_TRUE(open(linkOfLength(c.length))) << c.length;
        // Links are taken in order: once this one is in, the one before it is too.
        ASSERT_TRUE(open(QStringLiteral("tulo://open"))) << c.length;
        ASSERT_TRUE(first.waitForCount("link arrived: tulo://open\n", ++opens)) << first.log().toStdString();
        EXPECT_EQ(first.log().count("link arrived: tulo://setup"), before + (c.arrives ? 1 : 0)) << c.length;
        // This looks at the whole log, so the refused length has to be the last case; an accepted
        // one after it would still find the old message.
        EXPECT_EQ(first.log().contains("ignored an over-long link"), !c.arrives) << c.length;
    }
    EXPECT_FALSE(first.log().contains("AAAA")) << "a setup code is never logged";
}

TEST(RunningApp, OneHugeCallLeavesTheHandOverAnswering) {
    Running first;
    ASSERT_TRUE(first.waitFor("Tulo: started")) << first.log().toStdString();
    // 70 << 20 is 73,400,320 characters, one byte each on the wire: about 70 MiB, under the 128
    // MiB that D-Bus allows for one message.
    const QString huge = QStringLiteral("tulo://open?") + QString(70 << 20, QLatin1Char('x'));
    struct Case {
        const char* interface;
        const char* method;
    };
    const Case cases[] = {
        {"com.dorvent.tulo.App", "Open"},
        {"org.freedesktop.DBus.Introspectable", "Introspect"}, // answered by Qt itself
    };
    int opens = 0;
    for (const Case& c : cases) {
        const QDBusMessage answer =
            call(QString::fromLatin1(c.interface), QString::fromLatin1(c.method), huge);
        // Another error is acceptable here. NoReply is not: it is what a caller gets when the wait
        // runs out or the receiver drops off the bus.
        EXPECT_NE(answer.errorName().toStdString(), "org.freedesktop.DBus.Error.NoReply") << c.method;
        ASSERT_TRUE(open(QStringLiteral("tulo://open"))) << "after a huge " << c.method;
        // The huge link is refused and adds nothing to this count, so the totals are 1 and then 2.
        EXPECT_TRUE(first.waitForCount("link arrived: tulo://open\n", ++opens)) << c.method;
    }
    EXPECT_TRUE(first.log().contains("ignored an over-long link")) << first.log().toStdString();
    EXPECT_FALSE(first.log().contains("another user"));
    EXPECT_FALSE(first.log().contains("could not say who"));
    EXPECT_FALSE(first.log().contains("QSocketNotifier"));
}

TEST(RunningApp, OutsideTextInALinkNeverForgesALogLineNorReachesTheLog) {
    Running first;
    ASSERT_TRUE(first.waitFor("Tulo: started")) << first.log().toStdString();
    // %0A decodes to a line feed, %1B to an escape and %0D to a carriage return. Logged decoded,
    // the first link would start a new line reading "Tulo: FAKE".
    const char* links[] = {
        "tulo://a/b%0ATulo:%20FAKE",
        "tulo://open/%1B[2J%0D%0A",
        "tulo://setup/SECRETCODE",
        "tulo://setup?c=SECRETCODE",
        "tulo://task/start?id=1&name=%0ATulo:%20FAKE",
    };
    for (const char* link : links)
        ASSERT_TRUE(open(QString::fromLatin1(link))) << link;
    // Sent last as an end marker: once it is logged, the five links before it have been dealt
    // with, and the absence checks below mean something.
    ASSERT_TRUE(open(QStringLiteral("tulo://open")));
    ASSERT_TRUE(first.waitFor("link arrived: tulo://open\n")) << first.log().toStdString();
    const QByteArray& log = first.log();
    EXPECT_FALSE(log.toLower().contains("fake")) << log.toStdString();
    EXPECT_FALSE(log.contains('\x1b'));
    EXPECT_FALSE(log.contains('\r'));
    EXPECT_FALSE(log.toLower().contains("secretcode"));
    // The five links split 3 + 1 + 1: a/b, open/… and setup/SECRETCODE are unknown routes because
    // of their extra path, while the two with queries are logged by route alone.
    EXPECT_EQ(log.count("link arrived: a route the app does not know"), 3) << log.toStdString();
    EXPECT_EQ(log.count("link arrived: tulo://setup\n"), 1);
    EXPECT_EQ(log.count("link arrived: tulo://task/start\n"), 1);
}

TEST(RunningApp, ASecondPlainLaunchOpensTheIslandOfTheRunningCopy) {
    Running first;
    ASSERT_TRUE(first.waitFor("Tulo: started")) << first.log().toStdString();
    // The two copies have separate homes, so the second cannot find the first through its config
    // or data directory.
    Running second;
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.log().contains("already running; handed over to it")) << second.log().toStdString();
    EXPECT_TRUE(first.waitFor("launched again; opening the island")) << first.log().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

// An update starts the new copy before the old one has quit: it waits and then runs, where a
// plain second launch would hand over to the old copy and leave no Tulo running.
TEST(RunningApp, ARelaunchedCopyWaitsForTheOldOneToQuitAndThenRuns) {
    Running old;
    ASSERT_TRUE(old.waitFor("Tulo: started")) << old.log().toStdString();
    Running next({QStringLiteral("--relaunched")});
    // When all is well this takes the full 1.5 seconds. It is also false if the new copy has died,
    // which the later wait for its start would show.
    EXPECT_FALSE(next.waitFor("Tulo: started", 1500)) << "it waits while the old copy runs";
    // Sends SIGTERM, so the old copy quits in order instead of being cut off.
    old.process().terminate();
    ASSERT_TRUE(old.finish());
    ASSERT_TRUE(next.waitFor("Tulo: started")) << next.log().toStdString();
    EXPECT_FALSE(next.log().contains("handed over")) << next.log().toStdString();
    EXPECT_EQ(next.process().state(), QProcess::Running);
}

TEST(RunningApp, TermIntAndHupQuitAsTheMenuDoes) {
    struct Case {
        int signo;
        const char* name;
    };
    for (const Case c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"}}) {
        Running tulo;
        ASSERT_TRUE(tulo.waitFor("Tulo: started")) << c.name << "\n" << tulo.log().toStdString();
        // Sent directly because QProcess itself offers only terminate and kill, not SIGINT or
        // SIGHUP.
        ASSERT_EQ(::kill(static_cast<pid_t>(tulo.process().processId()), c.signo), 0);
        ASSERT_TRUE(tulo.finish()) << c.name;
        // An unhandled signal would end the process too, but QProcess would report that as
        // CrashExit.
        EXPECT_EQ(tulo.process().exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(tulo.process().exitCode(), 0) << c.name;
        // One search string over both lines, so nothing may be logged between the signal's line
        // and the final one.
        EXPECT_TRUE(tulo.log().contains(QByteArray(c.name) + ": quitting\nTulo: quit\n"))
            << c.name << "\n"
            << tulo.log().toStdString();
    }
}

} // namespace
