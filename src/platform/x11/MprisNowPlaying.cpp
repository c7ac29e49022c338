/*
 * Keeps a table of MPRIS players, keyed by bus name, and builds the state to show from one of
 * them. Entries come from ListNames at the start and from NameOwnerChanged afterwards; add fills
 * them with two GetAll calls, and apply takes both the Player properties read there and later
 * PropertiesChanged signals. Signals name their sender by unique bus name, so each entry stores
 * its owner, and nameOf leads back from that to the key. Late replies are checked against the same
 * owner before they touch an entry. Positions go into each player's clock, and current asks that
 * clock for an estimate.
 */
#include "platform/x11/MprisNowPlaying.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace platform {
namespace {

constexpr int timeoutMs = 1000;
const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// Accepts the plain name and names such as org.mpris.MediaPlayer2.spotify.instance42, but not
// another player whose name merely begins with spotify.
bool isSpotify(const QString& name) {
    return name == spotify || name.startsWith(spotify + QStringLiteral(".instance"));
}

// Values inside a{sv} arrive either plain or still marshalled.
QVariant plain(const QVariant& v) {
    // Variants can be nested, so this unwraps until something else is found.
    if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        return plain(v.value<QDBusVariant>().variant());
    // A container that QtDBus has no ready type for stays a QDBusArgument, and toMap or
    // toStringList on it would give nothing. Map values are unwrapped in turn, which also reaches
    // the Metadata map inside a property map.
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::MapType) {
            QVariantMap map;
            arg >> map;
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = plain(it.value());
            return map;
        }
        // Arrays are read as lists of strings, the form xesam:artist has.
        if (arg.currentType() == QDBusArgument::ArrayType) {
            QStringList list;
            arg >> list;
            return list;
        }
    }
    return v;
}

QVariantMap mapOf(const QVariant& v) {
    return plain(v).toMap();
}

// MPRIS counts in microseconds: 2500000 becomes 2.5. Zero, negative and non-numeric values all
// give 0, so a missing length reads as 0.
double seconds(const QVariant& microseconds) {
    bool ok = false;
    const double us = microseconds.toDouble(&ok);
    return ok && us > 0 ? us / 1e6 : 0;
}

// The watcher is a child of context, so destroying context also drops the unanswered calls. That
// is what lets the callbacks below capture this.
void watch(const QDBusPendingCall& call, QObject* context, std::function<void(const QDBusMessage&)> then) {
    auto* w = new QDBusPendingCallWatcher(call, context);
    QObject::connect(w, &QDBusPendingCallWatcher::finished, w, [w, then = std::move(then)] {
        then(w->reply());
        w->deleteLater();
    });
}

// A list such as two artists becomes "A, B"; an absent key gives an empty string.
QString text(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QString::fromLatin1(key));
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

} // namespace

MprisNowPlaying::MprisNowPlaying(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    clock_.start();
    if (!bus_.isConnected()) return;
    // The signals are connected before ListNames is sent, so a player that starts in between is
    // still noticed. It may then turn up by both routes, which the players_.count checks below
    // allow for.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(nameOwnerChanged(QString, QString, QString)));
    // The empty service name accepts this signal from any sender on the path; propertiesChanged
    // and seeked then drop senders that own no known player.
    bus_.connect(QString(), path, properties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QDBusMessage)));
    bus_.connect(QString(), path, playerInterface, QStringLiteral("Seeked"), this,
                 SLOT(seeked(QDBusMessage)));
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    watch(bus_.asyncCall(list, timeoutMs), this, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
        for (const QString& n : reply.arguments().front().toStringList()) {
            if (!n.startsWith(prefix) || players_.count(n)) continue;
            QDBusMessage owner = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
            owner << n;
            watch(bus_.asyncCall(owner, timeoutMs), this, [this, n](const QDBusMessage& o) {
                // Checked again because NameOwnerChanged may have added the player while this call
                // was under way, and a second add would wipe what it has learnt since.
                if (o.type() == QDBusMessage::ReplyMessage && !o.arguments().isEmpty() && !players_.count(n))
                    add(n, o.arguments().front().toString());
            });
        }
    });
}

// Seconds since construction, from a timer that changes to the wall clock do not disturb. The
// player clocks are given their times from here.
double MprisNowPlaying::now() const {
    return double(clock_.nsecsElapsed()) / 1e9;
}

void MprisNowPlaying::nameOwnerChanged(const QString& name, const QString& oldOwner,
                                       const QString& newOwner) {
    if (!name.startsWith(prefix)) return;
    // When a name passes straight from one process to another, both owners are set: the old entry
    // goes first, then a fresh one is made for the new owner.
    if (!oldOwner.isEmpty()) players_.erase(name);
    if (!newOwner.isEmpty()) add(name, newOwner);
}

void MprisNowPlaying::add(const QString& name, const QString& owner) {
    Player& p = players_[name];
    // Starts from the defaults, so nothing of an earlier owner survives. Until GetAll answers, the
    // player counts as Stopped and its commands as allowed.
    p = Player{};
    p.owner = owner;
    QDBusMessage all = QDBusMessage::createMethodCall(name, path, properties, QStringLiteral("GetAll"));
    all << playerInterface;
    watch(bus_.asyncCall(all, timeoutMs), this, [this, name, owner](const QDBusMessage& reply) {
        const auto it = players_.find(name);
        // The player may have quit, or its name gone to another process, since the call was sent;
        // an answer from the earlier owner must not fill the new entry.
        if (it == players_.end() || it->second.owner != owner) return;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(name, mapOf(reply.arguments().front()));
    });
    // Identity and DesktopEntry belong to the root interface, so they need a call of their own.
    // The two answers write different fields and may come in either order.
    QDBusMessage root = QDBusMessage::createMethodCall(name, path, properties, QStringLiteral("GetAll"));
    root << rootInterface;
    watch(bus_.asyncCall(root, timeoutMs), this, [this, name, owner](const QDBusMessage& reply) {
        const auto it = players_.find(name);
        if (it == players_.end() || it->second.owner != owner || reply.type() != QDBusMessage::ReplyMessage ||
            reply.arguments().isEmpty())
            return;
        const QVariantMap m = mapOf(reply.arguments().front());
        it->second.identity = m.value(QStringLiteral("Identity")).toString();
        it->second.desktopEntry = m.value(QStringLiteral("DesktopEntry")).toString();
        it->second.canRaise = m.value(QStringLiteral("CanRaise"), false).toBool();
    });
}

void MprisNowPlaying::apply(const QString& name, const QVariantMap& changed) {
    const auto it = players_.find(name);
    if (it == players_.end()) return;
    Player& p = it->second;
    // One time serves the whole set. QVariantMap iterates in key order, so Metadata comes before
    // PlaybackStatus, Position and Rate, and a track change reaches the clock before a position
    // sent along with it.
    const double t = now();
    bool asks = false;
    ++changes_;
    for (auto c = changed.begin(); c != changed.end(); ++c) {
        const QString& key = c.key();
        const QVariant value = plain(c.value());
        if (key == QLatin1String("PlaybackStatus")) {
            const QString status = value.toString();
            // Only a real change takes a new number, so a player that repeats its status does not
            // move ahead in current. One that first reports Stopped, the default, keeps 0.
            if (status != p.status) p.statusSeq = ++seq_;
            p.status = status;
            p.clock.setPlaying(status == QLatin1String("Playing"), t);
            asks = true;
        } else if (key == QLatin1String("Metadata")) {
            const QVariantMap m = value.toMap();
            // The track id may come as a D-Bus object path or as a plain string; both are reduced
            // to a QString so that they compare alike.
            const QString id = m.value(QStringLiteral("mpris:trackid")).canConvert<QDBusObjectPath>()
                                   ? m.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path()
                                   : m.value(QStringLiteral("mpris:trackid")).toString();
            // Title and artist count as well as the id, so a player that keeps one id for
            // different songs still starts a new track. This must be worked out before p.metadata
            // is overwritten below.
            const bool newTrack = id != p.trackId ||
                                  text(m, "xesam:title") != text(p.metadata, "xesam:title") ||
                                  text(m, "xesam:artist") != text(p.metadata, "xesam:artist");
            p.metadata = m;
            p.trackId = id;
            if (newTrack) p.clock.trackChanged(t);
            asks = true;
        } else if (key == QLatin1String("Rate")) {
            p.clock.setRate(value.toDouble(), t);
        } else if (key == QLatin1String("Position")) {
            p.clock.reported(seconds(value), t, false);
        } else if (key == QLatin1String("CanPlayPause")) {
            p.canPlayPause = value.toBool();
        } else if (key == QLatin1String("CanGoNext")) {
            p.canNext = value.toBool();
        } else if (key == QLatin1String("CanGoPrevious")) {
            p.canPrevious = value.toBool();
        }
    }
    // Players do not announce Position through PropertiesChanged, so it is asked for. Doing it
    // after the loop sends one request even when status and metadata changed together.
    if (asks) askPosition(name);
}

// The name must already be in players_, as it is for both callers: the lookup of the owner below
// would otherwise insert an empty player.
void MprisNowPlaying::askPosition(const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(name, path, properties, QStringLiteral("Get"));
    get << playerInterface << QStringLiteral("Position");
    const QString owner = players_[name].owner;
    watch(bus_.asyncCall(get, timeoutMs), this, [this, name, owner](const QDBusMessage& reply) {
        const auto it = players_.find(name);
        if (it == players_.end() || it->second.owner != owner || reply.type() != QDBusMessage::ReplyMessage ||
            reply.arguments().isEmpty())
            return;
        // The position is paired with the time the answer arrives, not the time it was asked for.
        it->second.clock.reported(seconds(plain(reply.arguments().front())), now(), false);
        ++positionAnswers_;
    });
}

QString MprisNowPlaying::nameOf(const QString& owner) const {
    for (const auto& [name, p] : players_)
        if (p.owner == owner) return name;
    return {};
}

void MprisNowPlaying::propertiesChanged(const QDBusMessage& message) {
    const QString name = nameOf(message.service());
    const QList<QVariant> args = message.arguments();
    // The first argument names the interface whose properties changed; the root interface and
    // others signal from the same path and are passed over.
    if (name.isEmpty() || args.size() < 2 || args[0].toString() != playerInterface) return;
    apply(name, mapOf(args[1]));
}

void MprisNowPlaying::seeked(const QDBusMessage& message) {
    const QString name = nameOf(message.service());
    if (name.isEmpty() || message.arguments().isEmpty()) return;
    // The position in the signal is used at once, marked as a seek by the last argument, and the
    // answer to askPosition then follows it.
    players_[name].clock.reported(seconds(message.arguments().front()), now(), true);
    askPosition(name);
}

std::optional<PlayerState> MprisNowPlaying::current() const {
    const std::pair<const QString, Player>* pick = nullptr;
    // A Spotify name ends the search whatever its status. Among the others the highest statusSeq
    // wins, so 7 beats 4; on a tie, such as several still at 0, the first by name stays.
    for (const auto& entry : players_) {
        if (isSpotify(entry.first)) {
            pick = &entry;
            break;
        }
        if (!pick || entry.second.statusSeq > pick->second.statusSeq) pick = &entry;
    }
    if (!pick) return std::nullopt;
    const Player& p = pick->second;
    PlayerState s;
    // This is the full bus name, the form in which send and raise look the player up again.
    s.app = pick->first.toStdString();
    s.identity = p.identity.toStdString();
    s.desktopEntry = p.desktopEntry.toStdString();
    s.status = p.status.toStdString();
    s.title = text(p.metadata, "xesam:title").toStdString();
    s.artist = text(p.metadata, "xesam:artist").toStdString();
    s.album = text(p.metadata, "xesam:album").toStdString();
    s.length = seconds(p.metadata.value(QStringLiteral("mpris:length")));
    s.artUrl = text(p.metadata, "mpris:artUrl").toStdString();
    if (p.metadata.contains(QStringLiteral("xesam:asText")))
        s.lyrics = text(p.metadata, "xesam:asText").toStdString();
    s.position = p.clock.estimate(now());
    return s;
}

void MprisNowPlaying::read(std::function<void(std::optional<PlayerState>)> done) {
    QPointer<MprisNowPlaying> self(this);
    // Queued, so done never runs inside read, and the state is taken when the event is handled,
    // not when read was called.
    QMetaObject::invokeMethod(
        this,
        [self, done = std::move(done)] {
            if (self) done(self->current());
        },
        Qt::QueuedConnection);
}

void MprisNowPlaying::send(const std::string& app, MediaCommand command, std::function<void()> done) {
    const QString name = QString::fromStdString(app);
    const auto it = players_.find(name);
    const bool allowed = it != players_.end() && (command == MediaCommand::playPause ? it->second.canPlayPause
                                                  : command == MediaCommand::next    ? it->second.canNext
                                                                                  : it->second.canPrevious);
    // An unknown player or a command it does not offer still gets its done, queued so that the
    // callback never runs inside send.
    if (!allowed) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(); }, Qt::QueuedConnection);
        return;
    }
    const char* method = command == MediaCommand::playPause ? "PlayPause"
                         : command == MediaCommand::next    ? "Next"
                                                            : "Previous";
    QDBusMessage m = QDBusMessage::createMethodCall(name, path, playerInterface, QString::fromLatin1(method));
    // done follows on an error or a time-out as well and says nothing about success. What the
    // command changed comes back through the signals.
    watch(bus_.asyncCall(m, timeoutMs), this, [done = std::move(done)](const QDBusMessage&) { done(); });
}

void MprisNowPlaying::raise(const std::string& app) {
    const QString name = QString::fromStdString(app);
    if (!players_.count(name)) return;
    // The pending call is let go at once: the message is sent all the same, and nothing waits for
    // the answer.
    bus_.asyncCall(QDBusMessage::createMethodCall(name, path, rootInterface, QStringLiteral("Raise")),
                   timeoutMs);
}

} // namespace platform
