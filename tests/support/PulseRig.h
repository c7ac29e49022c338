#pragma once
// A private PulseAudio sound server for one test (or one fixture), so tests that capture, play or
// mute never reach the desktop's real server and never disturb each other.
//
//   testing_support::PulseRig rig;           // starts the daemon; ASSERT_TRUE(rig.ok()) << rig.error();
//   rig.addSource("mic_a");                  // a capture source (a null source: silence)
//   rig.addFedSource("mic_b");               // a capture source carrying what plays to feedSink("mic_b")
//   int rec = rig.record("mic_a");           // a parecord client recording from it
//   int tone = rig.playTone(440, 3);         // a 440 Hz sine for 3 s on the default sink
//   rig.waitUntil([&] { return ...; });      // pumps Qt events until true or 5 s pass
//
// While the rig lives, PULSE_SERVER points at its socket and PULSE_CLIENTCONFIG at a client
// configuration with autospawn off, so every libpulse client of this process and of the children
// it starts (the code under test, pactl, a restarted app) talks to this server and nothing else.
// The default sink is a null sink named PulseRig::kSink; its monitor "tulo_out.monitor" carries
// what plays to it. The daemon and every child the rig started are killed when the rig goes, and
// also when the test process dies (parent-death signal). Construct and destroy it on the main
// thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProcess;

namespace testing_support {

class PulseRig {
public:
    static constexpr const char* kSink = "tulo_out";

    PulseRig();
    ~PulseRig();
    PulseRig(const PulseRig&) = delete;
    PulseRig& operator=(const PulseRig&) = delete;

    // False when the daemon did not come up; error() then says why.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The server address ("unix:/…/native"), already exported as PULSE_SERVER.
    const std::string& server() const { return server_; }
    // The folder the rig keeps its socket, configuration and generated sounds in.
    const std::string& dir() const { return dir_; }

    // A capture source (not a monitor) named `name`; returns the module index, or -1.
    int addSource(const std::string& name);
    // A capture source named `name` that carries whatever plays to the null sink feedSink(name):
    // a microphone that "hears" a tone or a sound file. Returns the source's module index, or -1
    // (unloading it leaves the feed sink, which unloadAll() or the rig's end removes).
    int addFedSource(const std::string& name);
    static std::string feedSink(const std::string& name) { return name + "_feed"; }
    // Any other module with its arguments ("module-null-sink", {"sink_name=x"}); index or -1.
    int loadModule(const std::string& module, const std::vector<std::string>& args = {});
    bool unloadModule(int index);

    // pactl against this server: its standard output, with the exit code in *exitCode.
    std::string pactl(const std::vector<std::string>& args, int* exitCode = nullptr) const;
    // A source's mute as the server reports it (nullopt when there is no such source).
    std::optional<bool> sourceMuted(const std::string& source) const;
    bool setSourceMuted(const std::string& source, bool muted) const;

    // Clients the rig starts; each returns a handle (or -1 if it did not start). record() reads
    // from a source into nothing until stopped; playTone() plays a mono 48 kHz sine to a sink (the
    // default sink when empty) and ends by itself; playFile() plays a sound file with paplay.
    int record(const std::string& source);
    int playTone(double hz, double seconds, const std::string& sink = {}, double amplitude = 0.5);
    int playFile(const std::string& path, const std::string& sink = {});
    bool running(int handle) const;
    void stop(int handle);

    // Pumps the Qt event loop (deferred deletes too) until done() holds or timeoutMs passes;
    // returns done()'s last value. For waiting on servers, which answer in their own time.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

private:
    int start(const std::string& program, const std::vector<std::string>& args);

    bool ok_ = false;
    std::string error_;
    std::string dir_;
    std::string server_;
    std::unique_ptr<QProcess> daemon_;
    std::map<int, std::unique_ptr<QProcess>> clients_;
    int nextHandle_ = 1;
    int nextTone_ = 1;
    std::optional<std::string> oldServer_;
    std::optional<std::string> oldConfig_;
};

} // namespace testing_support
