#pragma once
// Keep-awake: one power hold for some hours or until stopped, its live item with the time left,
// and the short alert when the time is up. The hold is asked for asynchronously; an answer that
// comes after a stop or a newer start is let go at once, so at most one hold is ever kept.
// Main thread only.
#include "base/Scheduler.h"
#include "island/IslandRecords.h"
#include "island/services/MusicServices.h"
#include "platform/PowerInhibit.h"

#include <QObject>
#include <memory>
#include <optional>

class Hub;

namespace onair {

class Awake final : public QObject, public services::Awake {
    Q_OBJECT
    Q_PROPERTY(bool untilStopped READ untilStopped NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)

public:
    struct Deps {
        Hub& hub;
        base::Clock& clock;
        platform::PowerInhibit& power;
    };
    explicit Awake(Deps deps, QObject* parent = nullptr);
    ~Awake() override;

    // services::Awake
    void start(std::optional<double> hours) override;
    void stop(bool silent) override;
    void tick(base::WallTime now) override;
    std::optional<LiveItem> live() const override;

    std::optional<base::WallTime> until() const { return until_; }
    // Runs until stopped (Qt keeps the word `forever` for a loop macro).
    bool untilStopped() const { return forever_; }
    bool held() const { return hold_ != nullptr; }
    bool on() const { return held(); }
    // A hold was asked for and not answered yet.
    bool asking() const { return asking_; }

signals:
    void changed();

private:
    Deps d_;
    std::optional<base::WallTime> until_;
    bool forever_ = false;
    std::unique_ptr<platform::PowerInhibit::Hold> hold_;
    unsigned generation_ = 0;
    bool asking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace onair
