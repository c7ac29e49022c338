/*
 * Asks the file manager over D-Bus to select a file and falls back to opening its folder. With no
 * bus connection the fallback runs and `done` is emitted before `reveal` returns; otherwise both
 * wait for the reply or its time-out.
 */
#include "island/FileReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

FileReveal::FileReveal(QDBusConnection bus, std::function<void(const QUrl&)> openFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

FileReveal& FileReveal::shared() {
    static auto* one = new FileReveal(QDBusConnection::sessionBus(), [](const QUrl& folder) {
        QDesktopServices::openUrl(folder);
    }); // lives as long as the app
    return *one;
}

void FileReveal::reveal(const std::string& path) {
    const QString file = QString::fromStdString(path);
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file).absolutePath());
    // Holds the folder by value, because the reply arrives after `reveal` has returned.
    auto fallBack = [this, folder] {
        if (openFolder_) openFolder_(folder);
        emit done(false);
    };
    if (!bus_.isConnected()) return fallBack();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(objectPath),
                                       QString::fromLatin1(service), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, not plain paths, followed by a startup id.
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, fallBack](QDBusPendingCallWatcher* w) {
        // Deleted later, since the watcher is still delivering its own signal here.
        w->deleteLater();
        if (w->isError()) return fallBack();
        emit done(true);
    });
}
