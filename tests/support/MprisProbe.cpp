// A stand-in media player for tests: owns org.mpris.MediaPlayer2.tuloprobe on the session bus,
// answers PlaybackStatus with the status given on the command line ("Paused" by default), and
// prints the name of every transport call it receives, one line each.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <cstdio>

class Player : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ status)
public:
    QString playbackStatus;
    QString status() const { return playbackStatus; }
public slots:
    Q_SCRIPTABLE void PlayPause() { say("PlayPause"); }
    Q_SCRIPTABLE void Next() { say("Next"); }
    Q_SCRIPTABLE void Previous() { say("Previous"); }

private:
    static void say(const char* what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Player player;
    player.playbackStatus = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Paused");
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.") +
                         (argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("tuloprobe"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/mpris/MediaPlayer2", &player,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(name))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "MprisProbe.moc"
