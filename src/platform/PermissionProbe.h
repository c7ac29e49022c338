#pragma once
// What the desktop says about the things the app needs from it: driving other apps' input and
// reading their text, the screen, the microphone, on-device speech, other apps, and the user's
// Downloads and Desktop folders.
//
// Every answer is what the probe learned at its last look and is read without waiting; look()
// asks the desktop again in the background and calls back on the main thread once the answers
// are in (or their time ran out). Requests never block either: their callbacks come later, on
// the main thread. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class PermissionProbe {
public:
    enum class Status {
        authorized,    // granted
        notDetermined, // can be asked for now
        denied,        // refused, or the desktop cannot give it
        unavailable,   // cannot be asked now (no sound server, no microphone)
    };
    // The answers of automation(): granted, refused by the user, and no such app.
    static constexpr std::int32_t granted = 0;
    static constexpr std::int32_t refused = -1743;
    static constexpr std::int32_t notFound = -600;

    virtual ~PermissionProbe() = default;

    // True once a look has finished; before that every answer is a placeholder.
    virtual bool ready() const = 0;
    virtual Status accessibility() const = 0;
    virtual bool screenCapture() const = 0;
    virtual Status microphone() const = 0;
    virtual Status speech() const = 0;
    // The identifiers of the running apps (apps without one are left out).
    virtual std::vector<std::string> runningApps() const = 0;
    // Whether this app may drive the app `bundleID`, asking nobody.
    virtual std::int32_t automation(const std::string& bundleID) const = 0;
    // Whether the Downloads and Desktop folders could both be listed at the last look.
    virtual bool foldersReadable() const = 0;

    // Asks the desktop again; `done` runs once the answers are in. Looks asked while one runs
    // join it.
    virtual void look(std::function<void()> done) = 0;
    // Keeps what the looks need open (the sound server's connection) while `on`.
    virtual void watch(bool on) = 0;

    // Asks for accessibility; `done` says whether it is granted now.
    virtual void requestAccessibility(std::function<void(bool trusted)> done) = 0;
    virtual void requestScreenCapture() = 0;
    virtual void requestMicrophone(std::function<void()> done) = 0;
    virtual void requestSpeech(std::function<void()> done) = 0;
    // Asks each app in turn whether this app may drive it (the user may be asked once per app);
    // the answers are read by the next look.
    virtual void requestAutomation(std::vector<std::string> bundleIDs, std::function<void()> done) = 0;
    // Lists the Downloads and Desktop folders, which is what makes a desktop ask for them.
    virtual void listFolders(std::function<void()> done) = 0;
};

} // namespace platform
