#pragma once
// Sleep and wake, and our session losing and regaining the seat, from systemd-logind on the
// system bus: the manager's PrepareForSleep(true/false), and the Active property of the session
// this process belongs to (asked once with GetSessionByPID, then followed from
// PropertiesChanged). Without logind or outside a session the missing half reports nothing.
// The bus is given, so a test puts a stand-in login1 on a bus of its own. Main thread only.
#include "platform/Presence.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {

class LogindPresence final : public QObject, public Presence {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.login1";
    static constexpr const char* managerPath = "/org/freedesktop/login1";

    explicit LogindPresence(QDBusConnection bus, QObject* parent = nullptr);
    ~LogindPresence() override;

    void watch(Handler handler) override;

private slots:
    void prepareForSleep(bool sleeping);
    void sessionChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void followSession();

    QDBusConnection bus_;
    Handler handler_;
    QString sessionPath_;
    bool watching_ = false;
};

} // namespace platform
