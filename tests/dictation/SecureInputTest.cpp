// Password fields on an accessibility bus of the test's own: a stand-in bus launcher, registry
// and app on the session bus, the app's focus events followed, its role asked in time.
#include "platform/x11/AtspiSecureInput.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

class Launcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public slots:
    QString GetAddress() { return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")); }
};

class Registry : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Registry")
public:
    QStringList events;
public slots:
    // As the registry of at-spi2-core takes it: the event, its properties, the app's bus name.
    void RegisterEvent(const QString& event, const QStringList&, const QString&) { events << event; }
};

class Field : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
public:
    unsigned role = 0;
    int delayMs = 0;
public slots:
    unsigned GetRole() {
        if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
        return role;
    }
};

bool pump(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(SecureInput, APasswordFieldWithTheFocusIsSecure) {
    QDBusConnection session = QDBusConnection::sessionBus();
    Launcher launcher;
    Registry registry;
    ASSERT_TRUE(session.registerService("org.a11y.Bus"));
    ASSERT_TRUE(session.registerObject("/org/a11y/bus", &launcher, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(session.registerService("org.a11y.atspi.Registry"));
    ASSERT_TRUE(
        session.registerObject("/org/a11y/atspi/registry", &registry, QDBusConnection::ExportAllSlots));
    // The app with the fields answers on a connection of its own, from a thread of its own.
    QThread appThread;
    appThread.start();
    QDBusConnection app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "field-app");
    Field secret, plain;
    secret.role = platform::AtspiSecureInput::passwordTextRole;
    plain.role = 61; // text
    secret.moveToThread(&appThread);
    plain.moveToThread(&appThread);
    ASSERT_TRUE(app.registerObject("/field/secret", &secret, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(app.registerObject("/field/plain", &plain, QDBusConnection::ExportAllSlots));
    auto focus = [&](const QString& path, int on) {
        auto m = QDBusMessage::createSignal(path, "org.a11y.atspi.Event.Object", "StateChanged");
        m << QString("focused") << on << 0 << QVariant::fromValue(QDBusVariant(0));
        app.send(m);
    };
    auto ask = [](platform::AtspiSecureInput& s) {
        std::optional<bool> answer;
        int answers = 0;
        s.ask([&](bool secure) {
            answer = secure;
            ++answers;
        });
        pump([&] { return answer.has_value(); });
        pump([] { return false; }, 400); // a second answer would come by now
        EXPECT_EQ(answers, 1);
        return answer.value_or(true);
    };

    platform::AtspiSecureInput input;
    EXPECT_FALSE(ask(input)); // not connected yet: no
    input.start();
    ASSERT_TRUE(pump([&] { return input.connected() && !registry.events.isEmpty(); }));
    EXPECT_EQ(registry.events, QStringList{"object:state-changed:focused"});
    EXPECT_FALSE(ask(input)); // nothing focused yet

    focus("/field/secret", 1);
    pump([] { return false; }, 200);
    EXPECT_TRUE(ask(input));
    focus("/field/plain", 1);
    pump([] { return false; }, 200);
    EXPECT_FALSE(ask(input));
    focus("/field/plain", 0); // the focus left it for something that says nothing
    pump([] { return false; }, 200);
    EXPECT_FALSE(ask(input));
    // A field that answers too late counts as no.
    secret.delayMs = 600;
    focus("/field/secret", 1);
    pump([] { return false; }, 200);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ask(input));
    EXPECT_LT(t.elapsed(), 1000);

    appThread.quit();
    appThread.wait();
    app.unregisterObject("/field/secret");
    app.unregisterObject("/field/plain");
    QDBusConnection::disconnectFromBus("field-app");
}

} // namespace

#include "SecureInputTest.moc"
