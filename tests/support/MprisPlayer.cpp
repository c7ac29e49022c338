// A scripted MPRIS media player for tests. Owns org.mpris.MediaPlayer2.<argv[1]> (default
// "tuloplayer") on the session bus and takes commands on standard input, one a line:
//   meta <title>\t<artists, comma-separated>\t<album>\t<length µs>\t<art address>[\t<lyrics>]
//   status Playing|Paused|Stopped      position <µs> (answered to Get, no signal)
//   seek <µs> (the position and a Seeked signal)     rate <r>     cannext 0|1     quit
// Each change but position is announced with PropertiesChanged. Prints "ready" once on the bus
// and the name of every call it receives (PlayPause, Next, Previous, Raise), one a line.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Flushed line by line, because the test reads these through a pipe while the program keeps
// running.
void say(const char* what) {
    std::printf("%s\n", what);
    std::fflush(stdout);
}

const QString path = QStringLiteral("/org/mpris/MediaPlayer2");

// Changing a field behind an adaptor property sends nothing by itself, so command() calls this
// after each change that clients should hear of. The empty last list means that no property is
// reported as changed without its value.
void announce(const QString& interface, const QVariantMap& changed) {
    QDBusMessage m = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                QStringLiteral("PropertiesChanged"));
    m << interface << changed << QStringList();
    QDBusConnection::sessionBus().send(m);
}

} // namespace

// Exported through its parent object; the class info gives the D-Bus interface name, and the
// properties are read through the getters.
class Root : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanRaise READ canRaise)
public:
    explicit Root(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString identity() const { return QStringLiteral("Tulo Test Player"); }
    QString desktopEntry() const { return QStringLiteral("tulo-test-player"); }
    bool canRaise() const { return true; }
public slots:
    void Raise() { say("Raise"); }
};

// Holds the state that clients read over D-Bus. Only command() changes it: calls from the bus are
// printed and have no other effect.
class Player : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ status)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(bool CanPlayPause READ yes)
    Q_PROPERTY(bool CanGoNext READ canNext)
    Q_PROPERTY(bool CanGoPrevious READ yes)
public:
    explicit Player(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString playbackStatus = QStringLiteral("Stopped");
    QVariantMap meta;
    // In microseconds, like the track length. It does not advance while the status is Playing.
    qlonglong at = 0;
    double speed = 1;
    bool next = true;
    QString status() const { return playbackStatus; }
    QVariantMap metadata() const { return meta; }
    qlonglong position() const { return at; }
    double rate() const { return speed; }
    bool yes() const { return true; }
    bool canNext() const { return next; }

    void command(const std::string& line) {
        const QString l = QString::fromStdString(line);
        const QString word = l.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space is kept, later spaces included, so "meta Two Words" has
        // the title "Two Words".
        const QString rest = l.section(QLatin1Char(' '), 1);
        const QString iface = QStringLiteral("org.mpris.MediaPlayer2.Player");
        if (word == QLatin1String("meta")) {
            // Missing fields read as empty through value(): "meta A" gives the title A, no
            // artists, a length of 0 and an empty art address.
            const QStringList f = rest.split(QLatin1Char('\t'));
            // Counts up with each meta command, so sending the same title again still looks like a
            // new track: /tulo/track/1, then /tulo/track/2.
            static int track = 0;
            meta.clear();
            meta[QStringLiteral("mpris:trackid")] =
                QVariant::fromValue(QDBusObjectPath(QStringLiteral("/tulo/track/%1").arg(++track)));
            meta[QStringLiteral("xesam:title")] = f.value(0);
            // "Ann,Bob" becomes two artists. Skipping empty parts makes an empty field an empty
            // list rather than one nameless artist.
            meta[QStringLiteral("xesam:artist")] = f.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            meta[QStringLiteral("xesam:album")] = f.value(2);
            meta[QStringLiteral("mpris:length")] = f.value(3).toLongLong();
            meta[QStringLiteral("mpris:artUrl")] = f.value(4);
            // The key is left out altogether unless a sixth field was sent, so a test can offer a
            // track without lyrics.
            if (f.size() > 5) meta[QStringLiteral("xesam:asText")] = f.value(5);
            announce(iface, {{QStringLiteral("Metadata"), meta}});
        } else if (word == QLatin1String("status")) {
            playbackStatus = rest;
            announce(iface, {{QStringLiteral("PlaybackStatus"), rest}});
        } else if (word == QLatin1String("position")) {
            // No signal goes out, so a client learns of this value only by asking for Position.
            at = rest.toLongLong();
        } else if (word == QLatin1String("seek")) {
            at = rest.toLongLong();
            // Position jumps have their own signal in MPRIS instead of going through
            // PropertiesChanged.
            QDBusMessage m = QDBusMessage::createSignal(path, iface, QStringLiteral("Seeked"));
            m << at;
            QDBusConnection::sessionBus().send(m);
        } else if (word == QLatin1String("rate")) {
            speed = rest.toDouble();
            announce(iface, {{QStringLiteral("Rate"), speed}});
        } else if (word == QLatin1String("cannext")) {
            next = rest == QLatin1String("1");
            announce(iface, {{QStringLiteral("CanGoNext"), next}});
        } else if (word == QLatin1String("quit")) {
            QCoreApplication::quit();
        }
        // Printed after every command, unknown words included, once its state is set and its
        // signal handed to the bus. A test can wait for it before going on.
        say("ok");
    }
public slots:
    // The playback status is left as it is; a test that wants the player to react must send a
    // status command itself.
    void PlayPause() { say("PlayPause"); }
    void Next() { say("Next"); }
    void Previous() { say("Previous"); }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QObject object;
    // The parent owns both adaptors and deletes them, so neither is deleted here.
    new Root(&object);
    auto* player = new Player(&object);
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.") +
                         (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tuloplayer"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that reacts to the name appearing
    // already finds it there. A name that can't be taken ends the program with 1.
    if (!bus.registerObject(path, &object, QDBusConnection::ExportAdaptors) || !bus.registerService(name))
        return 1;
    // Input is read from the event loop, which leaves the same thread free to answer D-Bus calls
    // between commands.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means the other end closed the pipe, so the player goes away with the test that
        // started it.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, std::size_t(n));
        // A read may end in the middle of a line. After "rate 2\nstat" the first command runs and
        // "stat" waits in pending for the rest.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            player->command(line);
        }
    });
    say("ready");
    return app.exec();
}

#include "MprisPlayer.moc"
