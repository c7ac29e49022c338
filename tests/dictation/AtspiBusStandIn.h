#pragma once
// A stand-in accessibility bus on the test's session bus: the bus launcher answers with the
// session bus's own address and the registry records which events apps were asked to send.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class AtspiLauncher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public slots:
    QString GetAddress() { return QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")); }
};

class AtspiRegistry : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.atspi.Registry")
public:
    QStringList events;
public slots:
    // As the registry of at-spi2-core takes it: the event, its properties, the app's bus name.
    void RegisterEvent(const QString& event, const QStringList&, const QString&) { events << event; }
};

// Both on the session bus under their well-known names; false when either could not be taken.
inline bool registerAtspiBus(AtspiLauncher& launcher, AtspiRegistry& registry) {
    QDBusConnection session = QDBusConnection::sessionBus();
    return session.registerService("org.a11y.Bus") &&
           session.registerObject("/org/a11y/bus", &launcher, QDBusConnection::ExportAllSlots) &&
           session.registerService("org.a11y.atspi.Registry") &&
           session.registerObject("/org/a11y/atspi/registry", &registry, QDBusConnection::ExportAllSlots);
}
