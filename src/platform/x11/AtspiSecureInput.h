#pragma once
// Password fields through the accessibility bus (AT-SPI): the object that last took the focus is
// followed from the toolkits' focus events, and asked for its role when a take is delivered; the
// password-text role means secure input. The bus is found through the session bus's
// org.a11y.Bus, asynchronously; an answer that takes longer than 200 ms counts as no.
#include "platform/SecureInput.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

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
