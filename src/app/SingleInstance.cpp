#include "app/SingleInstance.h"

#include "base/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <unistd.h>

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

SingleInstance::Claim SingleInstance::claim() {
    if (!bus_.isConnected() || bus_.interface() == nullptr) {
        base::log("no session bus; cannot check for another running copy");
        return Claim::noBus;
    }
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
        base::log("could not publish the link receiver");
        return Claim::noBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus_.interface()->registerService(QString::fromLatin1(serviceName),
                                          QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) return Claim::first;
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    return Claim::running;
}

bool SingleInstance::handOff(const QString& url) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                       QStringLiteral("com.dorvent.tulo.App"), QStringLiteral("Open"));
    call << url;
    const QDBusMessage answer = bus_.call(call, QDBus::Block, 3000);
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Open(const QString& url) {
    // The session bus is the user's, but its policy may admit others: check who is calling.
    if (calledFromDBus()) {
        const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != static_cast<uint>(::getuid())) {
            base::log("ignored a link from another user");
            return;
        }
    }
    if (url.isEmpty()) return; // a plain second launch
    if (url.size() > maxUrlLength) {
        base::log("ignored an over-long link");
        return;
    }
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme().compare(QLatin1String("tulo"), Qt::CaseInsensitive) != 0) {
        base::log("ignored a link that is not a tulo:// address");
        return;
    }
    emit urlReceived(u);
}
