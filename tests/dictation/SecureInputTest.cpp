// Password fields on an accessibility bus of the test's own: a stand-in bus launcher, registry
// and app on the session bus, the app's focus events followed, its role asked in time.
#include "AtspiBusStandIn.h"
#include "platform/x11/AtspiSecureInput.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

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

TEST(SecureInput, APasswordFieldWithTheFocusIsSecure) {
    AtspiLauncher launcher;
    AtspiRegistry registry;
    ASSERT_TRUE(registerAtspiBus(launcher, registry));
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
        testing_support::waitFor([&] { return answer.has_value(); });
        testing_support::waitFor([] { return false; }, 400); // a second answer would come by now
        EXPECT_EQ(answers, 1);
        return answer.value_or(true);
    };

    platform::AtspiSecureInput input;
    EXPECT_FALSE(ask(input)); // not connected yet: no
    input.start();
    ASSERT_TRUE(testing_support::waitFor([&] { return input.connected() && !registry.events.isEmpty(); }));
    EXPECT_EQ(registry.events, QStringList{"object:state-changed:focused"});
    EXPECT_FALSE(ask(input)); // nothing focused yet

    focus("/field/secret", 1);
    testing_support::waitFor([] { return false; }, 200);
    EXPECT_TRUE(ask(input));
    focus("/field/plain", 1);
    testing_support::waitFor([] { return false; }, 200);
    EXPECT_FALSE(ask(input));
    focus("/field/plain", 0); // the focus left it for something that says nothing
    testing_support::waitFor([] { return false; }, 200);
    EXPECT_FALSE(ask(input));
    // A field that answers too late counts as no.
    secret.delayMs = 600;
    focus("/field/secret", 1);
    testing_support::waitFor([] { return false; }, 200);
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
