/*
 * Claims the app's name on the session bus and carries links from later launches to the process
 * that holds it. A launch calls claim() first; one that gets `running` can use handOff(), which
 * calls Open() in the owner over the bus. Open() has the bus look up the caller's user id and
 * finishes in a callback, while a direct call skips that step. Both paths end in take(), which
 * emits one of three signals or logs and drops the text.
 */
#include "app/SingleInstance.h"

#include "base/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <dbus/dbus.h>
#include <unistd.h>

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

SingleInstance::Claim SingleInstance::claim() {
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        base::log("no session bus; cannot check for another running copy");
        return Claim::noBus;
    }
    if (auto* raw = static_cast<DBusConnection*>(bus_.internalPointer()))
        dbus_connection_set_max_received_size(raw, maxReceivedBytes);
    // The object goes up before the name is requested, so a launch that finds the name taken also
    // finds a receiver behind it.
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
        base::log("could not publish the link receiver");
        return Claim::noBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_.interface()->registerService(QString::fromLatin1(serviceName),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    // With DontQueueService a taken name is refused at once instead of leaving this process
    // waiting in line to inherit it.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) return Claim::first;
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    return Claim::running;
}

bool SingleInstance::handOff(const QString& url) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QStringLiteral("com.dorvent.tulo.App"), QStringLiteral("Open"));
    call << url;
    // True means the call was answered, not that the link was accepted: Open() replies before it
    // looks at the user id.
    const QDBusMessage answer = bus_.call(call, QDBus::Block, 3000);
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Open(const QString& url) {
    const bool tooLong = url.size() > maxUrlLength;
    if (!calledFromDBus()) {
        take(url, tooLong);
        return;
    }
    // The session bus is the user's, but its policy may admit others: ask the bus who is calling,
    // and answer the caller only then, so that it is still there to be asked about. An over-long
    // address is not kept meanwhile.
    setDelayedReply(true);
    // QDBusContext describes the call only while the slot runs, so the callback gets its own
    // copies of the connection and the prepared reply.
    QDBusConnection bus = connection();
    const QDBusMessage reply = message().createReply();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    ask << message().service();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, senderCheckTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, bus, reply, tooLong, kept = tooLong ? QString() : url](QDBusPendingCallWatcher* w) mutable {
            w->deleteLater();
            const QDBusPendingReply<uint> uid = *w;
            // Sent whatever the lookup said, since a delayed reply that never goes out would leave
            // the caller blocked until its timeout.
            bus.send(reply);
            if (uid.isError()) {
                base::log("ignored a link: the bus could not say who sent it (" +
                          uid.error().name().toStdString() + ")");
            } else if (uid.value() != static_cast<uint>(::getuid())) {
                base::log("ignored a link from another user");
            } else {
                take(kept, tooLong);
            }
        });
}

void SingleInstance::take(const QString& url, bool tooLong) {
    // Must come before the empty test: an over-long link from the bus arrives here as an empty
    // string and would otherwise count as a plain second launch.
    if (tooLong) {
        base::log("ignored an over-long link");
        emit urlTooLong();
        return;
    }
    if (url.isEmpty()) {
        emit launchedAgain();
        return;
    }
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().compare(QLatin1String("tulo"), Qt::CaseInsensitive) != 0) {
        base::log("ignored a link that is not a tulo:// address");
        return;
    }
    emit urlReceived(url);
}
