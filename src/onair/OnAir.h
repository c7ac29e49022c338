#pragma once
// The microphone and camera on the air: whether some app records from a microphone or holds a
// camera (read every other second by the hub's tick), the notice when either comes on, and the
// mute of every microphone for every app, done in the sound server itself. What we muted is
// written down before the mute is sent, so a restart (or a crash) finds it again and one toggle
// undoes it; a microphone the user had muted before is never unmuted by us. Main thread only.
#include "base/Defaults.h"
#include "island/IslandRecords.h"
#include "island/services/MusicServices.h"
#include "platform/AudioDevices.h"
#include "platform/Sounds.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Hub;

namespace onair {

class OnAir final : public QObject, public services::OnAir {
    Q_OBJECT
    Q_PROPERTY(bool camera READ camera NOTIFY changed)
    Q_PROPERTY(bool mic READ mic NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)

public:
    static constexpr const char* mutedKey = "tulo.onair.muted";   // names of the sources we muted
    static constexpr const char* volumeKey = "tulo.onair.volume"; // set when muted through volume
    static constexpr double restoreVolume = 0.75;                 // unmuting without a saved volume
    static constexpr double leastVolume = 0.5;                    // a saved volume is raised to this
    static constexpr std::size_t volumeChannels = 3;              // channels the fallback sets

    struct Deps {
        Hub& hub;
        base::Defaults& defaults;
        std::function<void()> saveNow; // writes the defaults out at once
        platform::AudioDevices& devices;
        platform::Sounds& sounds;
        std::function<bool()> cameraInUse;      // the newest finished look; may start another
        std::function<bool()> smartTakesCamera; // smart mode's answer to a camera coming on
        std::function<bool()> dictating;
    };
    explicit OnAir(Deps deps, QObject* parent = nullptr);
    ~OnAir() override;

    // services::OnAir
    bool camera() const override { return camera_; }
    bool mic() const override { return mic_; }
    bool muted() const override { return muted_; }
    void poll() override;
    void toggleMute() override { setMuted(!muted_); }
    void setMuted(bool on) override;
    std::optional<LiveItem> live() const override;

    std::optional<float> savedVolume() const { return savedVolume_; }
    bool wasLive() const { return wasLive_; }
    // A write to the server is waiting for its answer; the last mute request meanwhile waits too.
    bool busy() const { return busy_ > 0; }

signals:
    void changed();

private:
    using Source = platform::AudioDevices::Source;
    std::vector<const Source*> captureSources() const;
    bool micInUse() const;
    void devicesChanged();
    void adopt();
    void muteNewcomers();
    void muteByVolume(std::vector<Source> targets);
    void unmuteByVolume(std::vector<Source> targets);
    void succeed(bool on);
    void refuse();
    void record();
    void forget();
    // Runs `write` for each source and `then` with the names the server accepted, once all answered.
    void writeAll(const std::vector<Source>& targets,
                  std::function<void(const Source&, platform::AudioDevices::Done)> write,
                  std::function<void(std::vector<std::string>)> then);

    Deps d_;
    bool camera_ = false;
    bool mic_ = false;
    bool muted_ = false;
    std::optional<float> savedVolume_;
    bool wasLive_ = false;
    std::vector<std::string> ours_; // the sources we muted, by name
    bool byVolume_ = false;
    std::set<std::uint32_t> known_; // sources present when we last muted: others are newcomers
    bool adopted_ = false;
    int busy_ = 0;
    std::optional<bool> wanted_;
    // Answers from the server can come after we are gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace onair
