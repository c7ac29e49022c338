// The focused field's text on an accessibility bus of the test's own: a stand-in bus launcher,
// registry and app with a text field, a password field and an object without text.
#include "AtspiBusStandIn.h"
#include "platform/x11/AtspiSecureInput.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

class Thing : public QObject {
public:
    unsigned role = 61;
    QString text;
};

class AccessibleAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Accessible")
public:
    explicit AccessibleAdaptor(Thing* t) : QDBusAbstractAdaptor(t), t_(t) {}
public slots:
    unsigned GetRole() { return t_->role; }

private:
    Thing* t_;
};

class TextAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Text")
    Q_PROPERTY(int CharacterCount READ count)
public:
    explicit TextAdaptor(Thing* t) : QDBusAbstractAdaptor(t), t_(t) {}
    int count() const { return int(t_->text.size()); }
public slots:
    QString GetText(int from, int to) { return t_->text.mid(from, to - from); }

private:
    Thing* t_;
};

TEST(FocusedText, TheFocusedFieldsTextButNeverAPasswordOrAnObjectWithoutText) {
    AtspiLauncher launcher;
    AtspiRegistry registry;
    ASSERT_TRUE(registerAtspiBus(launcher, registry));
    QDBusConnection app = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "text-app");
    Thing field, secret, button, longField;
    field.text = QStringLiteral("Hi all. Meet John at the cafe. Bye");
    secret.role = platform::AtspiSecureInput::passwordTextRole;
    secret.text = QStringLiteral("hunter2");
    button.role = 43;
    for (int i = 0; i < 10000; ++i)
        longField.text += QChar(u'a' + i % 26);
    longField.text += QString::fromUtf8("e\u0301"); // one cluster of two code points
    for (Thing* t : {&field, &secret, &longField}) {
        new AccessibleAdaptor(t);
        new TextAdaptor(t);
    }
    new AccessibleAdaptor(&button);
    ASSERT_TRUE(app.registerObject("/t/field", &field, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(app.registerObject("/t/secret", &secret, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(app.registerObject("/t/button", &button, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(app.registerObject("/t/long", &longField, QDBusConnection::ExportAdaptors));
    auto focus = [&](const QString& path) {
        auto m = QDBusMessage::createSignal(path, "org.a11y.atspi.Event.Object", "StateChanged");
        m << QString("focused") << 1 << 0 << QVariant::fromValue(QDBusVariant(0));
        app.send(m);
        testing_support::waitFor([] { return false; }, 200);
    };

    platform::AtspiSecureInput input;
    auto read = [&input] {
        std::optional<std::optional<std::string>> got;
        input.focusedText([&](std::optional<std::string> t) { got = std::move(t); });
        testing_support::waitFor([&] { return got.has_value(); });
        return got.value_or(std::string("(no answer)"));
    };
    EXPECT_EQ(read(), std::nullopt); // no accessibility bus yet: nothing, at once
    input.start();
    ASSERT_TRUE(testing_support::waitFor([&] { return input.connected(); }));

    focus("/t/field");
    EXPECT_EQ(read(), "Hi all. Meet John at the cafe. Bye");
    focus("/t/secret");
    EXPECT_EQ(read(), std::nullopt);
    focus("/t/button");
    EXPECT_EQ(read(), std::nullopt);
    focus("/t/long");
    const auto tail = read();
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(QString::fromStdString(*tail), longField.text.right(4001)); // 3999 letters and the cluster

    app.unregisterObject("/t/field");
    QDBusConnection::disconnectFromBus("text-app");
}

} // namespace

#include "FocusedTextTest.moc"
