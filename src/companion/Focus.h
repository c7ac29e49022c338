#pragma once
// The one focus-and-break timer: periods of the caller's minutes and five-minute breaks, their
// alerts and the live item, pause and resume, the catch of blocklisted apps that come to the
// front during a focus, the day's count of completed periods, the crew's note and the victory
// lap, and the glowing screen edge it shows while a period runs. Advances on the hub's tick;
// a period ends at the first tick at or after its end. Main thread only.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "island/IslandRecords.h"
#include "island/services/CompanionServices.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Hub;

namespace companion {

// Whatever shows the glowing edge; the timer only says when.
class Glow {
public:
    virtual ~Glow() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// App activations as the desktop reports them: the app's display name (plain text, may be
// empty) and its process id (0 when unknown). Our own windows are never reported.
class Activations {
public:
    using Handler = std::function<void(const std::string& name, std::int64_t pid)>;
    virtual ~Activations() = default;
    virtual void setHandler(Handler handler) = 0;
    // Iconifies every top-level window of that process; nothing when it has quit.
    virtual void hide(std::int64_t pid) = 0;
};

class Focus final : public QObject, public services::Focus {
    Q_OBJECT
    Q_PROPERTY(int mode READ modeValue NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool isBreak READ isBreak NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(double remainingFraction READ remainingFraction NOTIFY changed)
    Q_PROPERTY(int caught READ caught NOTIFY changed)
    Q_PROPERTY(int doneToday READ doneToday NOTIFY changed)

public:
    enum class Mode { idle, focus, rest };

    static constexpr int breakMinutes = 5;
    static constexpr double lapDelay = 4;        // seconds after a completed focus
    static constexpr int lapMinutes = 10;        // the shortest focus that earns a victory lap
    static constexpr double allowSeconds = 300;  // "5 more min"
    static constexpr std::size_t nameLimit = 40; // characters of an app's name in the catch alert

    struct Deps {
        Hub& hub;
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        services::Crew& crew;
        services::Visits& visits;
        Glow& glow;
        Activations& activations;
        std::string timeZone; // IANA id; empty means the user's
        std::string locale;   // ICU id; empty means the user's
    };
    explicit Focus(Deps deps, QObject* parent = nullptr);
    ~Focus() override;

    // "tulo.focus." + the local date of `now` as "yyyy-MM-dd" in the locale's calendar.
    static std::string todayKey(base::WallTime now, const std::string& timeZone = {},
                                const std::string& locale = {});
    // An app's name as the catch alert shows it: one line of plain text, elided.
    static std::string shownName(const std::string& name);

    // services::Focus
    bool running() const override { return mode_ != Mode::idle; }
    bool isBreak() const override { return mode_ == Mode::rest; }
    bool paused() const override { return pausedLeft_.has_value(); }
    double remainingFraction() const override;
    void start(int minutes, bool rest) override;
    void end() override;
    void togglePause() override;
    void tick(base::WallTime now) override;
    void updateGlow() override;
    std::optional<LiveItem> live() const override;

    void stop();
    void allow(int minutes);
    // The blocklist check for an app that just became active.
    void activated(const std::string& name, std::int64_t pid);

    Mode mode() const { return mode_; }
    int modeValue() const { return static_cast<int>(mode_); }
    std::optional<base::WallTime> endsAt() const { return endsAt_; }
    double length() const { return length_; }
    std::optional<double> pausedLeft() const { return pausedLeft_; }
    int caught() const { return caught_; }
    int doneToday() const { return doneToday_; }
    std::optional<base::WallTime> allowUntil() const { return allowUntil_; }
    bool observing() const { return observing_; }
    // Seconds left: frozen while paused, never below 0.
    double left() const;

signals:
    void changed();

private:
    void observe();
    void complete(base::WallTime now);

    Deps d_;
    Mode mode_ = Mode::idle;
    std::optional<base::WallTime> endsAt_;
    double length_ = 0;
    std::optional<double> pausedLeft_;
    int caught_ = 0;
    int doneToday_ = 0;
    std::optional<base::WallTime> allowUntil_;
    bool observing_ = false;
    base::Timer lap_;
    std::vector<std::string> blockSource_, blockLowered_;
};

} // namespace companion
