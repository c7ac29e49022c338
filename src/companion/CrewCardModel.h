#pragma once
// What the crew's card in the Now tab shows: the first crew's title and code and its five
// members with the most minutes today, each as a tile (face, place, name or "You", time, colours
// and the tooltip). Refreshed when the crew client reports a change and on the hub's tick (so
// last night's minutes drop to 0 after midnight); it tells the view only when something it shows
// changed. The card never talks to the server: Invite goes through the client.
#include "base/Scheduler.h"
#include "companion/Avatar.h"
#include "island/services/CrewRecords.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <string>
#include <vector>

class Hub;

namespace services {
class Crew;
}

namespace companion {

class CrewCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    // One map per tile, best first: id, name, time, avatar, badge, isMe, tint, timeColor, fill, tooltip.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    static constexpr std::size_t tileCount = 5;

    struct Tile {
        services::CrewMember member;
        int rank = 0; // 1-based place on the card
        bool isMe = false;
        std::int64_t minutes = 0; // today, as the viewer counts it
        bool operator==(const Tile&) const = default;
    };
    // The card's tiles for one board: ordered by today's minutes, the larger first, equal ones in
    // the server's order; the first five; the user's own row is the one whose id is the first 8
    // characters of `myID`.
    static std::vector<Tile> tilesFor(const services::CrewBoard& board, const std::string& myID,
                                      const std::string& todayKey);
    // The badge over a face: the crown for the leader, the place for the next two, else nothing.
    static std::string badge(int rank);
    static std::string tooltip(const services::CrewMember& member);

    // `zone` is the crews' day key's zone; empty means the system's.
    CrewCardModel(services::Crew& crew, Hub& hub, base::Clock& clock, std::string zone = {},
                  QObject* parent = nullptr);
    ~CrewCardModel() override;

    struct Values {
        bool shown = false;
        std::string title, code;
        std::vector<Tile> tiles;
        bool operator==(const Values&) const = default;
    };
    const Values& values() const { return v_; }
    void refresh();

    bool shown() const { return v_.shown; }
    QString title() const;
    QString code() const;
    QString header() const;
    QVariantList tiles() const;

    // Copies the invitation to the shown crew and says so.
    Q_INVOKABLE void invite();

signals:
    void changed();

private:
    services::Crew& crew_;
    Hub& hub_;
    base::Clock& clock_;
    std::string zone_;
    std::function<void()> unwatch_;
    Values v_;
};

} // namespace companion
