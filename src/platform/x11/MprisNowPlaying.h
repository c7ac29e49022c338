#pragma once
// Now playing from MPRIS on the session bus, followed from its signals and never polled: a
// player appears with NameOwnerChanged and is read once (GetAll), then kept up to date from
// PropertiesChanged and Seeked; the position is asked for after each change and each seek and
// estimated in between. Spotify's bus name is shown first; otherwise the other player whose
// playback status changed last. Main thread only.
#include "platform/NowPlaying.h"
#include "platform/PlayerClock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <map>

namespace platform {

class MprisNowPlaying final : public QObject, public NowPlaying {
    Q_OBJECT
public:
    explicit MprisNowPlaying(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    void read(std::function<void(std::optional<PlayerState>)> done) override;
    void send(const std::string& app, MediaCommand command, std::function<void()> done) override;
    void raise(const std::string& app) override;

    // The state shown now, without waiting; for tests and benchmarks.
    std::optional<PlayerState> current() const;
    std::size_t players() const { return players_.size(); }
    // Property sets applied and position answers taken so far, for tests that wait on the bus.
    std::uint64_t changes() const { return changes_; }
    std::uint64_t positionAnswers() const { return positionAnswers_; }

    struct Player {
        QString owner;
        QString identity;
        QString desktopEntry;
        QString status = QStringLiteral("Stopped");
        QVariantMap metadata;
        QString trackId;
        PlayerClock clock;
        bool canPlayPause = true, canNext = true, canPrevious = true, canRaise = false;
        std::uint64_t statusSeq = 0;
    };
    // Applies one set of Player properties (GetAll's or PropertiesChanged's).
    void apply(const QString& name, const QVariantMap& changed);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seeked(const QDBusMessage& message);

private:
    void add(const QString& name, const QString& owner);
    void askPosition(const QString& name);
    QString nameOf(const QString& owner) const;
    double now() const;

    QDBusConnection bus_;
    std::map<QString, Player> players_;
    std::uint64_t seq_ = 0;
    std::uint64_t changes_ = 0;
    std::uint64_t positionAnswers_ = 0;
    QElapsedTimer clock_;
};

} // namespace platform
