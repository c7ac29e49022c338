#pragma once
// The dictation controller: watches the hold key, runs the life of one take (start, listen,
// finish, deliver or cancel) as a small state machine, and publishes the take's state, the
// running transcript, the voice levels and the hands-free flag for the listening view, the halo
// and the live-item row. Capture and recognition run on their own threads and hand everything
// to the main thread before it touches this object. Main thread only.
#include "base/Defaults.h"
#include "base/Scheduler.h"
#include "dictation/Feed.h"
#include "dictation/Polish.h"
#include "island/services/DictationServices.h"
#include "platform/AppIdentity.h"
#include "platform/AudioCapture.h"
#include "platform/SpeechRecognizer.h"

#include <QObject>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Hub;
namespace platform {
class Sounds;
}
namespace services {
class Keys;
}

namespace dictation {

class Dictation final : public QObject, public services::Dictation {
    Q_OBJECT
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
    Q_PROPERTY(QString partial READ partialText NOTIFY partialChanged)
    Q_PROPERTY(QVariantList levels READ levelsValue NOTIFY levelsChanged)
    Q_PROPERTY(bool handsFree READ handsFree NOTIFY handsFreeChanged)
    Q_PROPERTY(int wordsToday READ wordsTodayValue NOTIFY wordsTodayChanged)

public:
    enum class State { idle, starting, listening, finishing };

    static constexpr std::uint16_t fnCode = 63;
    static constexpr std::uint16_t escapeCode = 53;
    static constexpr double holdDelay = 0.18;
    static constexpr double shortTap = 0.3;
    static constexpr double doubleTap = 0.45;
    static constexpr double stopTap = 0.4;
    static constexpr double modifierCancel = 1.0;
    static constexpr double finalGrace = 1.6;
    static constexpr double pasteDelay = 0.05;
    static constexpr double frontWait = 0.5;     // longest wait for the target to come to the front
    static constexpr double restoreDelay = 0.5;  // after the paste chord, once our text was fetched
    static constexpr double restoreLatest = 2.0; // after the chord when it never was
    static constexpr std::int64_t snapshotLimit = std::int64_t{16} * 1024 * 1024;

    // Where the text goes: the window in front when the take began and its app.
    struct Target {
        std::uint32_t window = 0;
        std::string bundleID;
        platform::AppKind kind = platform::AppKind::other;
    };
    // The key monitors' callbacks: flag changes (the hold key is fnCode) and other key presses.
    struct KeyHandlers {
        std::function<void(std::uint16_t code, bool fn)> flags;
        std::function<void(std::uint16_t code)> keyDown;
    };
    enum class Access { authorized, denied, undetermined };

    struct Deps {
        base::Scheduler& scheduler;
        base::Defaults& defaults;
        Hub& hub;
        // The app has muted the microphone everywhere.
        std::function<bool()> micMuted;
        services::Keys& keys;
        platform::Sounds& sounds;
        platform::AudioCapture& capture;
        platform::SpeechRecognizer& recognizer;
        // Hands work from the capture and recognition threads to the main thread.
        std::function<void(std::function<void()>)> toMain;
        // Installs the key monitors; called once.
        std::function<void(KeyHandlers)> installMonitors;
        // The permission to listen, and its prompt (the answer may come on any thread).
        std::function<Access()> access;
        std::function<void(std::function<void(bool)>)> ask;
        std::function<void()> openSettings;
        // The front window now, the test that it is in front, and the request to bring it there.
        std::function<std::optional<Target>()> front;
        std::function<bool(const Target&)> inFront;
        std::function<void(const Target&)> activate;
        // The kind of the app in front now (for Undo).
        std::function<platform::AppKind()> frontKind;
        // Keys can be sent to other apps.
        std::function<bool()> trusted;
        // Whether a password field has the keyboard; answered once, on the main thread.
        std::function<void(std::function<void(bool)>)> secureInput;
        // The model tidy after the rules; calls back once, on the main thread.
        std::function<void(const std::string&, Polish::Style, std::function<void(std::string)>)> polish;
        // Learning from the user's fixes of what was typed.
        std::function<void(const std::string&)> watchForFixes;
        // Where the take is recorded (a private folder); empty: no recording.
        std::string recordings;
        // The local date of a moment (year, month, day) for the daily word count.
        std::function<std::array<int, 3>(base::WallTime)> localDate;
    };

    explicit Dictation(Deps deps, QObject* parent = nullptr);
    ~Dictation() override;

    // The cloud transcription of a take and its key prompt; without them takes stay on the device.
    struct Cloud {
        // (take file, key, hints, done): done once, on the main thread, with the text or nothing.
        std::function<void(const std::string&, const std::string&, const std::vector<std::string>&,
                           std::function<void(std::optional<std::string>)>)>
            transcribe;
        std::function<void()> keyPrompt;
    };
    void useCloud(Cloud cloud) { cloud_ = std::move(cloud); }

    // Learning from the user's fixes of a pasted take: two looks at the focused field, 8 and 25 s
    // later. `focusedText` answers once, on the main thread, with the field's text or nothing.
    using FocusedText = std::function<void(std::function<void(std::optional<std::string>)>)>;
    void useFocusedText(FocusedText focusedText) { focusedText_ = std::move(focusedText); }
    void watchForFixes(const std::string& pasted);
    void learn(const std::string& said, const std::string& typed);
    void forget(const std::string& key);
    static constexpr std::size_t learnedLimit = 300;
    static constexpr const char* learnedKey = "tulo.dictation.learned";
    static constexpr double cloudLeast = 0.8; // shorter takes stay on the device

    // services::Dictation
    void start() override;
    bool active() const override { return state_ != State::idle; }
    double voiceLevel() const override { return levels_.back(); }
    void toggleHandsFree() override;
    std::optional<LiveItem> live() const override;
    void setKeyPrompt() override;
    std::string partial() const override { return partial_; }
    bool handsFree() const override { return handsFree_; }
    std::vector<double> levels() const override { return levels_; }
    void finish() override;
    std::function<void()> watch(std::function<void()> changed) override;

    State state() const { return state_; }
    int wordsToday() const { return wordsToday_; }
    const std::map<std::string, std::string>& learned() const { return learned_; }
    std::string todayKey() const;

    // The key logic (also what the monitors call).
    void flags(std::uint16_t code, bool fn);
    void keyDown(std::uint16_t code);
    void cancel(bool silent);

    // The recording's path while a take has one.
    const Feed& feed() const { return *feed_; }

signals:
    void stateChanged();
    void partialChanged();
    void levelsChanged();
    void handsFreeChanged();
    void wordsTodayChanged();

private:
    void begin();
    void authorize(std::function<void(bool)> done);
    void listen();
    void nextUtterance();
    void stopAudio();
    void result(std::uint64_t generation, const platform::SpeechResult& r);
    void addLevel(double level);
    void deliver();
    void tidyAndType(const std::string& text, std::optional<std::string> location,
                     std::optional<Target> target, double startedAt);
    void type(const std::string& text, const std::string& raw, std::optional<Target> target,
              double startedAt);
    void paste(const std::string& text, const std::string& raw, std::optional<Target> target,
               double startedAt);
    void fail(const std::string& title, const std::string& detail);

    void setState(State s);
    void setPartial(std::string p);
    void setHandsFree(bool on);
    void changed();
    int stateValue() const { return int(state_); }
    QString partialText() const { return QString::fromStdString(partial_); }
    QVariantList levelsValue() const;
    int wordsTodayValue() const { return wordsToday_; }

    Deps d_;
    Cloud cloud_;
    State state_ = State::idle;
    std::string partial_;
    std::vector<double> levels_;
    bool handsFree_ = false;
    int wordsToday_ = 0;
    std::string wordsKey_; // the day wordsToday_ counts
    std::map<std::string, std::string> learned_;
    std::vector<std::string> learnedOrder_; // the keys, oldest first, as stored
    FocusedText focusedText_;
    void saveLearned();
    std::shared_ptr<platform::SpeechRequest> request_;
    std::string committed_;
    std::string current_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<Feed> feed_;
    int emptyRestarts_ = 0;
    base::Timer finishWork_;
    double startedAt_ = 0; // monotonic
    std::optional<Target> targetApp_;
    std::uint64_t take_ = 0; // which take an answer belongs to
    bool fnDown_ = false;
    double fnDownAt_ = -1e9;
    bool fnUsedAsModifier_ = false;
    double lastTapUp_ = -1e9;
    bool monitors_ = false;
    std::map<int, std::function<void()>> watchers_;
    int nextWatcher_ = 0;
    std::vector<base::Scheduler::TimerId> laterWork_; // cancelled with the controller
    void later(double seconds, base::Scheduler::Task task);
    // Alive while this object is: work handed to the main thread checks it first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace dictation
