#pragma once
// Password fields through the accessibility bus (AT-SPI): the object that last took the focus is
// followed from the toolkits' focus events, and asked for its role when a take is delivered; the
// password-text role means secure input. The bus is found through the session bus's
// org.a11y.Bus, asynchronously; an answer that takes longer than 200 ms counts as no.
#include "platform/SecureInput.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QDBusMessage;

namespace platform {

class AtspiSecureInput final : public QObject, public SecureInput {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 200;
    static constexpr unsigned passwordTextRole = 40; // ATSPI_ROLE_PASSWORD_TEXT

    explicit AtspiSecureInput(QObject* parent = nullptr);
    ~AtspiSecureInput() override;

    // Finds the accessibility bus and starts following the focus.
    void start();
    void ask(std::function<void(bool)> done) override;
    // The last 4000 characters of the focused object's text, read through its Text interface;
    // nothing for a password field, an object without text, or no answer within 250 ms a call.
    // `done` runs once, on this object's thread; the main thread never waits.
    void focusedText(std::function<void(std::optional<std::string>)> done);
    static constexpr int textTimeoutMs = 250;
    bool connected() const { return bus_.has_value(); }

private slots:
    void stateChanged(const QDBusMessage& message);

private:
    void connectTo(const QString& address);

    std::optional<QDBusConnection> bus_;
    QString focusService_;
    QString focusPath_;
    bool started_ = false;
};

} // namespace platform
