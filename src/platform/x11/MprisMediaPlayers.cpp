/*
 * Sends one media command to one player on the session bus, chosen by who is playing. It lists the
 * bus names, asks each MPRIS player for its PlaybackStatus at the same time, and once the last
 * answer is in calls the method on the chosen one. A shared Round carries the command, the
 * callback and the countdown from step to step; the reply lambdas hold it, so it lives until the
 * last of them is gone.
 */
#include "platform/x11/MprisMediaPlayers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>
#include <memory>

namespace platform {
namespace {

constexpr int timeoutMs = 1000;
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

struct Round {
    MediaCommand command;
    std::function<void(bool)> done;
    QStringList players;
    int waiting = 0;
    QString playing;
};

// The watcher has no parent and frees itself after its one reply. A time-out arrives here too, as
// an error message.
void watch(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> then) {
    auto* w = new QDBusPendingCallWatcher(call);
    QObject::connect(w, &QDBusPendingCallWatcher::finished, w, [w, then = std::move(then)] {
        then(w->reply());
        w->deleteLater();
    });
}

void send(const std::shared_ptr<Round>& r) {
    // With nobody playing, the first name in sorted order gets the command. players is not empty
    // here, because command has already returned in that case.
    const QString target = !r->playing.isEmpty() ? r->playing : r->players.front();
    const char* method = r->command == MediaCommand::playPause ? "PlayPause"
                         : r->command == MediaCommand::next    ? "Next"
                                                               : "Previous";
    QDBusMessage m =
        QDBusMessage::createMethodCall(target, playerPath, playerInterface, QString::fromLatin1(method));
    watch(QDBusConnection::sessionBus().asyncCall(m, timeoutMs),
          [r](const QDBusMessage& reply) { r->done(reply.type() == QDBusMessage::ReplyMessage); });
}

} // namespace

void MprisMediaPlayers::command(MediaCommand command, std::function<void(bool)> done) {
    auto r = std::make_shared<Round>(Round{command, std::move(done), {}, 0, {}});
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Here done runs inside the call; on the other paths it runs later, from a reply.
        r->done(false);
        return;
    }
    QDBusMessage list = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                       "org.freedesktop.DBus", "ListNames");
    watch(bus.asyncCall(list, timeoutMs), [r](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            for (const QString& n : reply.arguments().front().toStringList())
                if (n.startsWith(prefix)) r->players << n;
        if (r->players.isEmpty()) {
            r->done(false);
            return;
        }
        r->players.sort();
        r->waiting = int(r->players.size());
        for (const QString& p : r->players) {
            QDBusMessage get =
                QDBusMessage::createMethodCall(p, playerPath, "org.freedesktop.DBus.Properties", "Get");
            get << playerInterface << QStringLiteral("PlaybackStatus");
            watch(
                QDBusConnection::sessionBus().asyncCall(get, timeoutMs), [r, p](const QDBusMessage& status) {
                    // The first Playing answer to arrive wins, which need not be the first by
                    // name.
                    if (status.type() == QDBusMessage::ReplyMessage && !status.arguments().isEmpty() &&
                        status.arguments().front().value<QDBusVariant>().variant().toString() == "Playing" &&
                        r->playing.isEmpty())
                        r->playing = p;
                    // Failed and timed-out answers count down too, so a silent player delays the
                    // command by about a second but cannot block it.
                    if (--r->waiting == 0) send(r);
                });
        }
    });
}

} // namespace platform
