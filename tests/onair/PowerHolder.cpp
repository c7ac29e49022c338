// Holds keep-awake until killed, for the test that kills it: through the screen saver service
// on the session bus, or with "logind" through logind's inhibitor on that bus. Prints "held" or
// "none" once the desktop has answered.
#include "platform/x11/DbusPowerInhibit.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool logind = argc > 1 && std::string(argv[1]) == "logind";
    const QDBusConnection none = QDBusConnection::connectToBus(QString("unix:path=/nonexistent"), "none");
    platform::DbusPowerInhibit power(logind ? none : QDBusConnection::sessionBus(),
                                     logind ? QDBusConnection::sessionBus() : none, nullptr);
    std::unique_ptr<platform::PowerInhibit::Hold> hold;
    power.inhibit([&](std::unique_ptr<platform::PowerInhibit::Hold> h) {
        hold = std::move(h);
        std::puts(hold ? "held" : "none");
        std::fflush(stdout);
    });
    return app.exec();
}
