#pragma once
// Key chords and media keys for the app in front: chord texts become strokes for this desktop
// (what the command word means depends on the app's kind), the guarded press asks for access
// instead of sending when keys cannot be sent, and copy-then-capture presses the copy chord and
// keeps what it copied. Main thread only.
#include "automation/KeyChord.h"
#include "automation/Notice.h"
#include "base/Scheduler.h"
#include "island/services/AutomationServices.h"
#include "platform/Haptics.h"
#include "platform/KeySender.h"
#include "platform/MediaPlayers.h"

#include <QObject>
#include <functional>

namespace automation {

class Keys final : public QObject, public services::Keys {
    Q_OBJECT
public:
    // Media key types: play or pause, next track, previous track.
    static constexpr int playPause = 16, nextTrack = 17, previousTrack = 18;
    static constexpr double captureDelay = 0.35;
    static constexpr double accessAlertSeconds = 7;

    struct Deps {
        platform::KeySender& sender;
        platform::MediaPlayers& media;
        platform::Haptics& haptics;
        base::Scheduler& scheduler;
        // The kind of the app in front (terminals read the command word differently).
        std::function<platform::AppKind()> frontKind;
        Say say;
        // Trust changed hands: the front-app context reads it again.
        std::function<void()> refreshTrust;
        std::function<void()> captureNow;
        KeyChord::CommandRule rule{};
    };
    explicit Keys(Deps deps, QObject* parent = nullptr);

    bool trusted() const { return d_.sender.available(); }
    void send(const std::string& chord) override;
    void press(const std::string& chord) override;
    void askForAccess() override;
    void copyThenCapture();
    void media(int key);

private:
    Deps d_;
};

} // namespace automation
