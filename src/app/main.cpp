#include "app/AppDelegate.h"
#include "app/SingleInstance.h"
#include "app/TuloApp.h"
#include "base/Log.h"
#include "shell/style/UiFont.h"

#include <QApplication>

namespace {
// The first argument that is a tulo:// address (the desktop passes links this way).
QString linkArgument(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i].startsWith(QLatin1String("tulo:"), Qt::CaseInsensitive)) return args[i];
    return {};
}
} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("Tulo"));
    QApplication::setOrganizationDomain(QStringLiteral("dorvent.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.dorvent.tulo"));
    QApplication app(argc, argv);
    // One UI font everywhere, with tabular digits for the clocks in the island.
    UiFont::install(app);
    // An accessory app: no main window, and closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString link = linkArgument(QApplication::arguments());
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::running) {
        const bool taken = instance.handOff(link);
        base::log(taken ? "already running; handed over to it" : "already running, but it did not answer");
        return taken ? 0 : 1;
    }

    TuloApp tulo;
    QObject::connect(&instance, &SingleInstance::urlReceived, &tulo, &TuloApp::openURL);
    QObject::connect(&instance, &SingleInstance::launchedAgain, &tulo.delegate(),
                     &AppDelegate::launchedAgain);
    QObject::connect(&instance, &SingleInstance::urlTooLong, &tulo.delegate(), &AppDelegate::linkTooLong);
    QObject::connect(&tulo, &TuloApp::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    tulo.launch();
    if (!link.isEmpty()) instance.Open(link);
    const int rc = QApplication::exec();
    base::log("quit");
    return rc;
}
