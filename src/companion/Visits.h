#pragma once
// Friends' visits and the user's victory lap: decides which visits come, keeps at most three an
// hour and none while a camera is in use, queues them and shows them one at a time, each for
// 7.5 s with a "Pop", the next 0.2 s after. What it shows is drawn by a strip it is handed (see
// VisitPanel); the strip only draws. All on the scheduler, main thread only.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "companion/VisitRules.h"
#include "companion/VisitWalk.h"
#include "island/services/CompanionServices.h"
#include "island/services/MusicServices.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace companion {

class Visits final : public QObject, public services::Visits {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    // The visit on screen, as the strip draws it.
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(QString avatar READ avatarId NOTIFY currentChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY currentChanged)
    Q_PROPERTY(QString line READ line NOTIFY currentChanged)
    Q_PROPERTY(QString sub READ sub NOTIFY currentChanged)

public:
    using Visit = VisitRules::Visit;
    static constexpr double length = VisitWalk::length;
    static constexpr double gap = 0.2; // between one visit's end and the next one's start
    static constexpr const char* sound = "Pop";

    // Whatever draws the strip: shown at a rectangle of the logic's points on each start.
    class Strip {
    public:
        virtual ~Strip() = default;
        virtual void show(const geo::Rect& rect) = 0;
        virtual void hide() = 0;
    };

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        platform::Sounds& sounds;
        platform::Screens& screens;
        services::OnAir& onAir;
        services::Buddy& buddy;
        // Seconds the user worked today, from the crew's ledger.
        std::function<double()> workedToday;
        std::string timeZone; // the crews' day key's zone; empty means the system's
        // The lower edge (points, y up) of the island's compact band when it sits on the given
        // screen frame; none elsewhere or when unknown.
        std::function<std::optional<double>(const geo::Rect&)> islandBottom = {};
    };
    explicit Visits(Deps deps, QObject* parent = nullptr);
    ~Visits() override;

    void setStrip(Strip* strip) { strip_ = strip; }

    // services::Visits
    void notice(const std::vector<services::CrewBoard>& old, const std::vector<services::CrewBoard>& now,
                const std::string& me) override;
    void victoryLap(int minutes) override;

    const std::optional<Visit>& current() const { return current_; }
    base::WallTime startedAt() const { return startedAt_; }
    const std::deque<Visit>& queue() const { return queue_; }
    const std::vector<base::WallTime>& recent() const { return recent_; }

    bool showing() const { return current_.has_value(); }
    QString avatarId() const;
    QColor tint() const;
    QString line() const;
    QString sub() const;

signals:
    void currentChanged();

private:
    void come(Visit visit);
    void next();

    Deps d_;
    Strip* strip_ = nullptr;
    std::optional<Visit> current_;
    base::WallTime startedAt_;
    std::deque<Visit> queue_;
    std::vector<base::WallTime> recent_;
    base::Timer follow_;
    VisitRules::Seen seen_;
    std::string seenBytes_; // what seen_ was read from or written as
};

} // namespace companion
