/*
 * Reports that the user goes away or comes back from two logind signals: the machine's sleep and
 * the session's Active property. watch() subscribes to sleep at once and asks for the session of
 * this process; the session's property signal is followed only when that reply arrives. Both
 * signals end in the one handler.
 */
#include "platform/x11/LogindPresence.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <unistd.h>

namespace platform {

namespace {
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
constexpr const char* propertiesInterface = "org.freedesktop.DBus.Properties";
} // namespace

LogindPresence::LogindPresence(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

LogindPresence::~LogindPresence() {
    if (!watching_) return;
    bus_.disconnect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    // An empty path means no session reply was taken, so there is no second subscription to undo.
    if (!sessionPath_.isEmpty())
        bus_.disconnect(service, sessionPath_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                        SLOT(sessionChanged(QString, QVariantMap, QStringList)));
}

void LogindPresence::watch(Handler handler) {
    handler_ = std::move(handler);
    // A later call only replaces the handler. Without a bus connection watching_ stays false, so
    // another watch() can still subscribe.
    if (watching_ || !bus_.isConnected()) return;
    watching_ = true;
    bus_.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));
    followSession();
}

void LogindPresence::followSession() {
    QDBusMessage ask = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                      QStringLiteral("GetSessionByPID"));
    ask << quint32(::getpid());
    // The watcher is a child of this object, so the reply cannot reach it after destruction.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) return; // not in a session, or no logind: sleep and wake only
        sessionPath_ = reply.value().path();
        bus_.connect(service, sessionPath_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionChanged(QString, QVariantMap, QStringList)));
    });
}

void LogindPresence::prepareForSleep(bool sleeping) {
    if (handler_) handler_(sleeping ? Change::away : Change::back);
}

void LogindPresence::sessionChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList&) {
    if (interface != QLatin1String(sessionInterface)) return;
    const auto it = changed.find(QStringLiteral("Active"));
    // The signal also comes for other properties; without a boolean Active in it nothing is
    // reported.
    if (it == changed.end() || it->metaType().id() != QMetaType::Bool) return;
    if (handler_) handler_(it->toBool() ? Change::back : Change::away);
}

} // namespace platform
