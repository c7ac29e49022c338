/*
 * Connects the shell service to the store, the updater and the mover, and supplies what a move
 * needs from this desktop. `moverDeps` gathers the folders and the steps to take once the program
 * has a new path; `relaunch` hands over to the program at a given path.
 */
#include "app/AppShell.h"

#include "app/LinkHandler.h"
#include "app/LoginItem.h"
#include "base/Log.h"
#include "shell/Store.h"
#include "update/Updates.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <cstdlib>
#include <memory>

void AppShell::startStore() {
    Store::shared();
}

void AppShell::startUpdates() {
    updates_.start();
}

void AppShell::checkForUpdates() {
    updates_.check(true);
}

update::Mover::Deps AppShell::moverDeps(Hub& hub, QObject* context, std::string program,
                                        std::function<void(const std::string&)> relaunch) {
    update::MovePlaces places;
    places.home = QDir::homePath().toStdString();
    places.downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
    // Only an absolute TMPDIR is taken; otherwise `places.tmp` keeps its default.
    if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') places.tmp = tmp;
    auto settle = [context](const std::string& moved, std::function<void()> done) {
        // A login entry that is on now starts the moved copy.
        LoginItem login(LoginItem::forThisProgram().file(), moved);
        if (login.on() && !login.set(true))
            base::log("move: the login entry could not follow the moved copy");
        // Needs a path ending in "/bin/tulo": "/opt/tulo/bin/tulo" loses nine characters and gives
        // "/opt/tulo", under which the icon is found.
        const std::string root = moved.substr(0, moved.size() - std::string_view("/bin/tulo").size());
        auto handler = std::make_shared<LinkHandler>(LinkHandler::forThisProgram(context, moved));
        // The callback holds the handler too, keeping it alive after `settle` returns.
        handler->claim(root + "/share/tulo/tulo.svg", [handler, done] {
            if (done) done();
        });
    };
    return update::Mover::Deps{
        hub,
        std::move(program),
        std::move(places),
        std::move(settle),
        std::move(relaunch),
        [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }};
}

void AppShell::relaunch(const std::string& program) {
    // The path travels as an argument, not as command text, so spaces or quotes in it are not
    // interpreted by the shell.
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("sleep 1; exec \"$0\" --relaunched"),
                             QString::fromStdString(program)});
    // Queued, so the caller finishes before the event loop quits.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
