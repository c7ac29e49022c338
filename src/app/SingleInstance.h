#pragma once
// One Tulo per user: the first launch owns a name on the session bus; a later launch hands the
// `tulo://` address it was given (or nothing) to that one and exits. Only callers running as the
// same user are listened to, and only `tulo:` addresses up to the longest setup link are passed on.
#include "shell/TuloConfig.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QUrl>

class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.dorvent.tulo.App")
public:
    static constexpr const char* serviceName = "com.dorvent.tulo";
    static constexpr const char* objectPath = "/com/dorvent/tulo";
    // Room for the largest setup code in a "setup" link, with its route.
    static constexpr qsizetype maxUrlLength = static_cast<qsizetype>(TuloConfig::maxCodeBytes) + 64;
    // Waiting longer for the bus to name a caller's user helps nobody.
    static constexpr int senderCheckTimeoutMs = 5000;
    // What the bus connection buffers before it stops reading: far above the largest message
    // the bus passes (128 MiB), because Qt cannot resume a paused read (it would have to from
    // the thread that frees the message), and the connection would stay deaf for good.
    static constexpr long maxReceivedBytes = 1L << 30;

    enum class Claim {
        first,   // this process is the one instance
        running, // another instance owns the name
        noBus,   // no session bus: run, but another instance cannot be ruled out
    };

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    Claim claim();
    // Blocks up to a few seconds for the running instance; false when it did not take the address.
    bool handOff(const QString& url);

public slots:
    // Over D-Bus the caller's user is checked first, without blocking; called directly (the
    // first launch's own argument) the address is taken as it is. Empty: a plain second launch.
    Q_SCRIPTABLE void Open(const QString& url);

signals:
    // The address as it came: routes are read from the raw text (a QUrl lower-cases hosts).
    void urlReceived(const QString& url);
    void launchedAgain();
    // A link over maxUrlLength was refused.
    void urlTooLong();

private:
    QDBusConnection bus_;

    void take(const QString& url, bool tooLong);
};
