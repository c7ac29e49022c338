#pragma once
// One Tulo per user: the first launch owns a name on the session bus; a later launch hands the
// `tulo://` address it was given to that one and exits. Only callers running as the same user
// are listened to, and only `tulo:` addresses of sane length are passed on.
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
    static constexpr int maxUrlLength = 8192;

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
    Q_SCRIPTABLE void Open(const QString& url);

signals:
    void urlReceived(const QUrl& url);

private:
    QDBusConnection bus_;
};
