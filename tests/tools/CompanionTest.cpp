// The `tulo` companion against a receiver that records what reaches the app's bus name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Open() runs from the test thread's event loop, so urls grows only while that loop runs and needs
// no lock. The slot is exported because it is marked scriptable, which is what claim() asks for.
class Receiver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.dorvent.tulo.App")
public:
    QStringList urls;
public slots:
    Q_SCRIPTABLE void Open(const QString& url) { urls << url; }
};

// A status of -1 means the companion did not start or did not exit normally.
struct Ran {
    int status = -1;
    QString err;
};

Ran runCompanion(const QStringList& args, const QMap<QString, QString>& env = {}) {
    QProcess p;
    auto e = QProcessEnvironment::systemEnvironment();
    // These would name the terminal the tests were started from. They go first, so a case sees
    // just the values it passes in env.
    e.remove("TERM_PROGRAM");
    e.remove("GNOME_TERMINAL_SCREEN");
    e.remove("KONSOLE_VERSION");
    for (auto it = env.begin(); it != env.end(); ++it)
        e.insert(it.key(), it.value());
    p.setProcessEnvironment(e);
    // Whatever this test inherited, the companion starts as from an interactive shell.
    p.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
    });
    QEventLoop loop;
    // Connected before the start so that no exit is missed. If the process has already finished by
    // the time waitForStarted() returns, the quit is spent, and entering the loop would hang;
    // hence the state check below.
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TULO_COMPANION), args);
    if (!p.waitForStarted(5000)) return {};
    // The receiver answers from this thread's event loop, so wait in it.
    if (p.state() != QProcess::NotRunning) loop.exec();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

struct Sent {
    QString route;
    QUrlQuery query;
};
// The first path part of such an address is its host, so host "task" and path "/start" join to
// "task/start", while an address without a path gives the host alone.
Sent parse(const QString& text) {
    const QUrl url(text);
    return {url.host() + url.path(), QUrlQuery(url)};
}

class CompanionTest : public ::testing::Test {
protected:
    QDBusConnection bus = QDBusConnection::sessionBus();
    Receiver receiver;

    // Tests that need a receiver call this first; the others leave the name without an owner. The
    // object is registered before the name, so a caller that sees the name also finds the object.
    void claim() {
        ASSERT_TRUE(bus.isConnected());
        ASSERT_TRUE(
            bus.registerObject("/com/dorvent/tulo", &receiver, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(bus.registerService("com.dorvent.tulo"));
    }
    void TearDown() override {
        bus.unregisterService("com.dorvent.tulo");
        bus.unregisterObject("/com/dorvent/tulo");
    }
};

TEST_F(CompanionTest, RunReportsStartAndEndWithOneIdAndTheStatus) {
    claim();
    const Ran ran = runCompanion({"run", "sh", "-c", "exit 3"}, {{"TERM_PROGRAM", "WezTerm"}});
    EXPECT_EQ(ran.status, 3);
    ASSERT_EQ(receiver.urls.size(), 2) << receiver.urls.join(" ").toStdString();
    const Sent start = parse(receiver.urls[0]), end = parse(receiver.urls[1]);
    EXPECT_EQ(start.route, "task/start");
    EXPECT_EQ(end.route, "task/end");
    const QString id = start.query.queryItemValue("id");
    EXPECT_EQ(id.size(), 36);
    // Being equal to its own upper-case form means the id has no lower-case letter.
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(end.query.queryItemValue("id"), id);
    EXPECT_EQ(end.query.queryItemValue("code"), "3");
    EXPECT_EQ(start.query.queryItemValue("name", QUrl::FullyDecoded), "sh -c exit 3");
    EXPECT_EQ(start.query.queryItemValue("app"), "WezTerm");
}

TEST_F(CompanionTest, TheTerminalIsNamedWithoutTermProgram) {
    claim();
    const struct {
        QMap<QString, QString> env;
        QString app;
    } cases[] = {
        {{{"GNOME_TERMINAL_SCREEN", "/org/gnome/Terminal/screen/1"}}, "org.gnome.Terminal"},
        {{{"KONSOLE_VERSION", "230804"}}, "org.kde.konsole"},
        {{{"TERM_PROGRAM", "iTerm.app"}, {"KONSOLE_VERSION", "1"}}, "iTerm.app"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        // The receiver is shared by the cases, so without this the second one would count four
        // addresses.
        receiver.urls.clear();
        EXPECT_EQ(runCompanion({"run", "true"}, c.env).status, 0);
        ASSERT_EQ(receiver.urls.size(), 2);
        const Sent start = parse(receiver.urls[0]);
        EXPECT_EQ(start.query.queryItemValue("app"), c.app);
        // A missing item and an empty one both read as "", so this check makes sure the item is
        // left out when no terminal is known.
        EXPECT_EQ(start.query.hasQueryItem("app"), !c.app.isEmpty());
    }
}

TEST_F(CompanionTest, WithoutTheAppTheCommandJustRuns) {
    // Nobody owns the name on this bus.
    EXPECT_EQ(runCompanion({"run", "sh", "-c", "exit 5"}).status, 5);
    const Ran missing = runCompanion({"run", "no-such-command-anywhere"});
    // 127 is the shell's own status for a command that is not found; the usage errors below give
    // 2.
    EXPECT_EQ(missing.status, 127);
    EXPECT_TRUE(missing.err.contains("no-such-command-anywhere"));
    EXPECT_EQ(runCompanion({"run"}).status, 2);
    EXPECT_EQ(runCompanion({"launch", "x"}).status, 2);
    EXPECT_TRUE(receiver.urls.isEmpty());
}

TEST_F(CompanionTest, AnInterruptReachesTheCommandAndTheReportStillGoes) {
    claim();
    // The command interrupts its parent (the companion, which waits on) and then itself.
    const Ran ran = runCompanion({"run", "sh", "-c", "kill -INT $PPID; kill -INT $$; sleep 5"});
    // 130 is 128 plus SIGINT's number, 2. The companion must survive its own interrupt and exit
    // normally to return it; death by the signal would show as -1. The sleep is reached only if
    // the shell outlives its interrupt.
    EXPECT_EQ(ran.status, 130);
    ASSERT_EQ(receiver.urls.size(), 2);
    EXPECT_EQ(parse(receiver.urls[1]).query.queryItemValue("code"), "130");
}

TEST_F(CompanionTest, NotifySendsItsFields) {
    claim();
    EXPECT_EQ(runCompanion({"notify", "--title", "Build & test", "--body", "all green", "--kind", "claude",
                            "--sound", "Ping"})
                  .status,
              0);
    ASSERT_EQ(receiver.urls.size(), 1);
    const Sent sent = parse(receiver.urls[0]);
    EXPECT_EQ(sent.route, "notify");
    // Without full decoding the "&" would stay percent-encoded, because it separates query items.
    EXPECT_EQ(sent.query.queryItemValue("title", QUrl::FullyDecoded), "Build & test");
    EXPECT_EQ(sent.query.queryItemValue("body", QUrl::FullyDecoded), "all green");
    EXPECT_EQ(sent.query.queryItemValue("kind"), "claude");
    EXPECT_EQ(sent.query.queryItemValue("sound"), "Ping");
    // An option without its value is a usage error.
    EXPECT_EQ(runCompanion({"notify", "--title"}).status, 2);
}

} // namespace

#include "CompanionTest.moc"
