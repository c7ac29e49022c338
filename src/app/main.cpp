#include "app/AppDelegate.h"
#include "app/LinkHandler.h"
#include "app/RenderBackend.h"
#include "app/SingleInstance.h"
#include "app/TuloApp.h"
#include "base/Log.h"
#include "shell/style/UiFont.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr qint64 relaunchWaitMs = 10000;
// Every argument that is a tulo:// address, in order (the desktop passes links this way).
QStringList linkArguments(const QStringList& args) {
    QStringList links;
    for (qsizetype i = 1; i < args.size(); ++i)
        if (args[i].startsWith(QLatin1String("tulo:"), Qt::CaseInsensitive)) links.push_back(args[i]);
    return links;
}
} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("Tulo"));
    QApplication::setOrganizationDomain(QStringLiteral("dorvent.com"));
    QApplication::setDesktopFileName(QStringLiteral("com.dorvent.tulo"));
    QApplication app(argc, argv);
    RenderBackend::choose();
    // One UI font everywhere, with tabular digits for the clocks in the island.
    UiFont::install(app);
    // An accessory app: no main window, and closing a window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList links = linkArguments(QApplication::arguments());
    SingleInstance instance;
    SingleInstance::Claim claim = instance.claim();
    // A copy started by an update waits for the one it replaces to quit instead of handing over
    // to it, or no copy would be left running.
    if (QApplication::arguments().contains(QStringLiteral("--relaunched"))) {
        QElapsedTimer waited;
        waited.start();
        while (claim == SingleInstance::Claim::running && waited.elapsed() < relaunchWaitMs) {
            QThread::msleep(100);
            claim = instance.claim();
        }
    }
    if (claim == SingleInstance::Claim::running) {
        bool taken = true;
        if (links.isEmpty()) taken = instance.handOff(QString());
        for (const QString& link : links)
            taken = instance.handOff(link) && taken;
        base::log(taken ? "already running; handed over to it" : "already running, but it did not answer");
        return taken ? 0 : 1;
    }

    TuloApp tulo;
    QObject::connect(&instance, &SingleInstance::urlReceived, &tulo.delegate(), &AppDelegate::openLink);
    QObject::connect(&instance, &SingleInstance::launchedAgain, &tulo.delegate(),
                     &AppDelegate::launchedAgain);
    QObject::connect(&instance, &SingleInstance::urlTooLong, &tulo.delegate(), &AppDelegate::linkTooLong);
    QObject::connect(&tulo, &TuloApp::quitRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    tulo.launch();
    // The desktop learns where tulo:// links go, unless a working handler is set already.
    LinkHandler linkHandler = LinkHandler::forThisProgram(&app);
    linkHandler.ensure();
    for (const QString& link : links)
        instance.Open(link);
    const int rc = QApplication::exec();
    base::log("quit");
    return rc;
}
