#pragma once
// The user's buddy: its name, its character, when it was adopted, its energy and the user's
// current working stretch. Ticked once a second by the engine, it tires while the user works,
// rests while the user is away or on a break and asks, at most every 40 minutes, for a break.
// It also meets a new user, adopts, renames through the name prompt and welcomes. Main thread
// only; the running app has one, tests build their own on fakes and virtual time.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "companion/Avatar.h"
#include "island/IslandRecords.h"
#include "island/services/CompanionServices.h"
#include "shell/Prompt.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class AvatarPick;
class Hub;
class QWidget;

namespace platform {
class IdleTime;
}
namespace services {
class Intuition;
class OnAir;
class Shell;
} // namespace services

namespace companion {

class Buddy final : public QObject, public services::Buddy {
    Q_OBJECT
    Q_PROPERTY(QString name READ nameValue NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatarValue NOTIFY changed)
    // Null before adoption.
    Q_PROPERTY(QDateTime adopted READ adoptedValue NOTIFY changed)
    Q_PROPERTY(double energy READ energy NOTIFY changed)
    // Null without a working stretch.
    Q_PROPERTY(QDateTime streakStart READ streakStartValue NOTIFY changed)
    Q_PROPERTY(bool isAdopted READ isAdopted NOTIFY changed)

public:
    static constexpr const char* nameKey = "tulo.name";
    static constexpr const char* adoptedKey = "tulo.adopted";
    static constexpr const char* energyKey = "tulo.energy";
    static constexpr double welcomeDelay = 0.6; // after the adoption, the welcome alert
    static constexpr double askOnceDelay = 13;  // after the welcome alert, smart mode's question
    static constexpr double pickerWidth = 320;  // the character picker above the name field
    static constexpr double pickerHeight = 96;

    // Opens a prompt (Prompt::ask in the app); false when one was open and was raised instead.
    using Ask = std::function<bool(Prompt::Request, Prompt::Done)>;
    // The row of character tiles on `pick`, made for the name prompt.
    using PickerView = std::function<QWidget*(AvatarPick& pick, QWidget* parent)>;

    struct Deps {
        Hub& hub;
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        platform::IdleTime& idle;
        services::Focus& focus;
        services::OnAir& onAir;
        services::Shell& shell;
        services::Intuition& intuition;
        Ask ask;
        PickerView pickerView;
        std::string timeZone; // IANA id; empty means the user's
    };
    // Reads the four stored values.
    explicit Buddy(Deps deps, QObject* parent = nullptr);
    ~Buddy() override;

    // services::Buddy
    bool isAdopted() const override { return adopted_.has_value(); }
    std::string name() const override { return name_; }
    std::string avatar() const override { return Avatars::id(avatar_); }
    std::optional<Mood> restingMood() const override;
    void meet() override;
    void offerAvatars() override;
    void namePrompt(bool adopting) override;
    void tick(base::WallTime now) override;

    Avatar character() const { return avatar_; }
    std::optional<base::WallTime> adopted() const { return adopted_; }
    double energy() const { return energy_; }
    std::optional<base::WallTime> streakStart() const { return streakStart_; }
    // Seconds of the working stretch until now; 0 without one.
    double worked() const;
    int daysTogether() const;
    std::string feeling() const;
    bool onBreak() const;
    base::WallTime now() const { return d_.scheduler.now(); }

    // Every assignment writes the user defaults, also when the value is the same.
    void setName(std::string name);
    void setAvatar(Avatar avatar);
    void adopt(const std::string& name, std::optional<Avatar> avatar);

signals:
    void changed();

private:
    void welcome();
    void nag(base::WallTime now);
    QString nameValue() const { return QString::fromStdString(name_); }
    QString avatarValue() const { return QString::fromStdString(avatar()); }
    QDateTime adoptedValue() const;
    QDateTime streakStartValue() const;

    Deps d_;
    std::string name_;
    Avatar avatar_ = Avatar::tulo;
    std::optional<base::WallTime> adopted_;
    double energy_ = 1;
    std::optional<base::WallTime> streakStart_;
    base::WallTime lastSave_;
    std::optional<base::WallTime> lastNag_; // none: never asked, the distant past
    base::Timer welcomeAlert_;
    base::Timer askOnce_;
};

} // namespace companion
