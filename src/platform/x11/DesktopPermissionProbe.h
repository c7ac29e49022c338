#pragma once
// The permissions as this desktop has them.
//   accessibility: XTest and XInput 2 on the X server and the accessibility bus switched on
//     (org.a11y.Status.IsEnabled on the session bus's org.a11y.Bus); without either extension it
//     is denied; asking switches the bus on.
//   screen: X11 lets every client read the screen.
//   microphone: the sound server's default source is a real input, not a sink's monitor, and
//     unmuted (or muted by this app itself); muted by anyone else it is denied; without a
//     server or an input it cannot be asked now.
//   speech: the US English pocketsphinx model is installed.
//   apps: this desktop asks no consent, so every running app answers granted.
//   folders: the XDG Download and Desktop folders list (a folder that does not exist is
//     skipped).
// Nothing blocks the main thread: the bus is asked asynchronously with a 1 s time-out; the
// folders, the model and the X extensions are looked at on a worker; the sound server is asked
// on libpulse's own thread, which runs only during a look or while watched. A look that has not
// finished in 1 s ends with what came in.
#include "platform/PermissionProbe.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DesktopPermissionProbe final : public QObject, public PermissionProbe {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 1000;

    struct Deps {
        // The running apps' identifiers (main thread).
        std::function<std::vector<std::string>()> runningApps;
        // The names of the sources this app muted itself (main thread).
        std::function<std::vector<std::string>()> ownMuted;
        // The folders to list, read on the worker; empty: the XDG Download and Desktop folders.
        std::function<std::vector<std::string>()> folders;
        // Whether the speech model is installed, read on the worker; empty: pocketsphinx's.
        std::function<bool()> speechModel;
    };

    // What the sound server said about its default source.
    struct Mic {
        bool server = false; // a server answered
        bool source = false; // it has a default source
        bool monitor = false;
        bool muted = false;
        std::string name;
    };
    static Status micStatus(const Mic& mic, const std::vector<std::string>& ownMuted);
    // Opens each folder and reads its first entry; a folder that does not exist is skipped.
    static bool listable(const std::vector<std::string>& folders);

    explicit DesktopPermissionProbe(Deps deps, QDBusConnection bus = QDBusConnection::sessionBus(),
                                    QObject* parent = nullptr);
    ~DesktopPermissionProbe() override;

    bool ready() const override { return ready_; }
    Status accessibility() const override;
    bool screenCapture() const override { return true; }
    Status microphone() const override;
    Status speech() const override { return speech_ ? Status::authorized : Status::denied; }
    std::vector<std::string> runningApps() const override { return running_; }
    std::int32_t automation(const std::string& bundleID) const override;
    bool foldersReadable() const override { return folders_; }

    void look(std::function<void()> done) override;
    void watch(bool on) override;

    void requestAccessibility(std::function<void(bool)> done) override;
    void requestScreenCapture() override {}
    void requestMicrophone(std::function<void()> done) override { look(std::move(done)); }
    void requestSpeech(std::function<void()> done) override { look(std::move(done)); }
    void requestAutomation(std::vector<std::string> bundleIDs, std::function<void()> done) override;
    void listFolders(std::function<void()> done) override { look(std::move(done)); }

    // Whether libpulse's thread runs now (for tests).
    bool soundServerOpen() const;

    struct Pulse; // the libpulse side

private:
    // Lets a worker that outlives the probe drop its answer.
    struct Alive {
        std::mutex mutex;
        DesktopPermissionProbe* probe = nullptr;
    };
    void takeWorker(std::uint64_t generation, bool readable, bool speech, std::optional<bool> input);
    void part(std::uint64_t generation);
    void finish();
    void closeIfIdle();

    Deps d_;
    QDBusConnection bus_;
    std::unique_ptr<Pulse> pulse_;
    std::shared_ptr<Alive> alive_;
    QTimer deadline_;

    bool ready_ = false;
    std::optional<bool> input_; // XTest and XInput 2, once known
    bool atspi_ = false;
    Mic mic_;
    std::vector<std::string> ownMuted_;
    bool speech_ = false;
    bool folders_ = true;
    std::vector<std::string> running_;

    std::uint64_t generation_ = 0;
    int outstanding_ = 0;
    bool looking_ = false;
    bool workerBusy_ = false;
    bool watching_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace platform
