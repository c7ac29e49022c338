#include "app/TrayIcon.h"
#include "base/Log.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("Tulo"));
    QApplication::setOrganizationDomain(QStringLiteral("dorvent.com"));
    QApplication app(argc, argv);
    // An accessory app: no main window, and closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    TrayIcon tray;
    QObject::connect(&tray, &TrayIcon::quitRequested, &app, &QApplication::quit);
    base::log("started");
    const int rc = QApplication::exec();
    base::log("quit");
    return rc;
}
