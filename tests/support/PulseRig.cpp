/*
 * Runs a throw-away PulseAudio daemon as a child process and drives it with the command-line
 * clients. The constructor works in steps (folder, client configuration, environment, daemon,
 * default sink) and sets ok_ only at the last one, so an early return leaves the rig not ok with
 * error_ filled. After that, short requests go through pactl(), which blocks until the answer is
 * there, while recorders and players go through start() and stay in clients_ under an integer
 * handle. The destructor ends the clients, then the daemon, and then restores the environment and
 * removes the folder.
 */
#include "support/PulseRig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sys/prctl.h>

namespace testing_support {

namespace {

QStringList toList(const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdString(a);
    return list;
}

// An unset variable gives nullopt and one set to nothing gives an empty string; restore() needs
// that difference to choose between unsetting and setting.
std::optional<std::string> env(const char* name) {
    if (const char* v = std::getenv(name)) return std::string(v);
    return std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Children die with the test process, so a crashed test leaves no daemon behind.
void dieWithParent(QProcess& p) {
    // The modifier runs in the child between fork and exec, so it may only make async-signal-safe
    // calls, and it has to be installed before start(). Linux sends the signal when the forking
    // thread ends, so that thread must live as long as the child is needed.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void end(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    // SIGTERM comes first so the process can close down by itself; SIGKILL follows after 2 s. One
    // stubborn process can therefore hold the caller for up to 4 s.
    p.terminate();
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

} // namespace

PulseRig::PulseRig() {
    QTemporaryDir tmp(QDir::tempPath() + "/tulo-pulse-XXXXXX");
    // The folder has to outlive this local object; the destructor removes it through dir_.
    tmp.setAutoRemove(false);
    if (!tmp.isValid()) {
        error_ = "cannot make the rig's folder";
        return;
    }
    dir_ = tmp.path().toStdString();
    const QString dir = tmp.path();
    // This must name the same socket as the module argument in the daemon's command line below, or
    // clients look in the wrong place.
    server_ = "unix:" + dir_ + "/native";
    {
        // The inner scope closes the file, and so flushes it, before the first client reads it.
        QFile conf(dir + "/client.conf");
        if (!conf.open(QIODevice::WriteOnly)) {
            error_ = "cannot write the client configuration";
            return;
        }
        conf.write("autospawn = no\n");
    }

    oldServer_ = env("PULSE_SERVER");
    oldConfig_ = env("PULSE_CLIENTCONFIG");
    ::setenv("PULSE_SERVER", server_.c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir_ + "/client.conf").c_str(), 1);

    // The daemon keeps its state in the rig's folder and stays off the test's bus and display.
    QProcessEnvironment denv = QProcessEnvironment::systemEnvironment();
    denv.insert("HOME", dir);
    denv.insert("PULSE_RUNTIME_PATH", dir + "/runtime");
    denv.insert("PULSE_STATE_PATH", dir + "/state");
    denv.remove("DBUS_SESSION_BUS_ADDRESS");
    denv.remove("DISPLAY");
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessEnvironment(denv);
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_->setStandardOutputFile(QProcess::nullDevice());
    dieWithParent(*daemon_);
    // With -n the daemon skips its default script and loads just the two modules given by -L. The
    // idle time of -1 keeps it alive while no client is connected, and auth-anonymous lets clients
    // in without a shared cookie.
    daemon_->start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                  "--log-target=stderr", "--log-level=error", "-L",
                                  "module-native-protocol-unix socket=" + dir + "/native auth-anonymous=1",
                                  "-L", QString("module-null-sink sink_name=") + kSink});
    if (!daemon_->waitForStarted(5000)) {
        error_ = "pulseaudio did not start: " + daemon_->errorString().toStdString();
        return;
    }
    // A started process does not have its socket yet, so pactl is asked again until it succeeds.
    // The wait also ends when the daemon has exited, which saves the full 10 s after a crash but
    // means that true alone does not prove it is up; the state is checked again below.
    const bool up = waitUntil(
        [&] {
            int rc = -1;
            pactl({"info"}, &rc);
            return rc == 0 || daemon_->state() == QProcess::NotRunning;
        },
        10000);
    if (!up || daemon_->state() == QProcess::NotRunning) {
        error_ = "pulseaudio did not answer on " + server_;
        return;
    }
    int rc = -1;
    pactl({"set-default-sink", kSink}, &rc);
    ok_ = rc == 0;
    if (!ok_) error_ = "cannot make the null sink the default";
}

PulseRig::~PulseRig() {
    for (auto& [handle, p] : clients_)
        end(*p);
    clients_.clear();
    if (daemon_) end(*daemon_);
    restore("PULSE_SERVER", oldServer_);
    restore("PULSE_CLIENTCONFIG", oldConfig_);
    // An empty path would make QDir mean the working directory, and this would then delete that.
    if (!dir_.empty()) QDir(QString::fromStdString(dir_)).removeRecursively();
}

std::string PulseRig::pactl(const std::vector<std::string>& args, int* exitCode) const {
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start("pactl", toList(args));
    const bool done = p.waitForStarted(5000) && p.waitForFinished(5000);
    if (!done) {
        p.kill();
        p.waitForFinished(1000);
    }
    // A client that did not start, ran out of time or crashed reports -1, which callers treat like
    // any other non-zero code.
    if (exitCode) *exitCode = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput().trimmed().toStdString();
}

int PulseRig::loadModule(const std::string& module, const std::vector<std::string>& args) {
    std::vector<std::string> all{"load-module", module};
    all.insert(all.end(), args.begin(), args.end());
    int rc = -1;
    const std::string out = pactl(all, &rc);
    if (rc != 0) return -1;
    try {
        // On success pactl prints the new module's index, so "23" becomes 23; text that is no
        // number throws and ends as -1.
        return std::stoi(out);
    } catch (...) {
        return -1;
    }
}

int PulseRig::addSource(const std::string& name) {
    return loadModule("module-null-source", {"source_name=" + name});
}

int PulseRig::addFedSource(const std::string& name) {
    // For "mic_b" the feed sink is "mic_b_feed" and the source's master is "mic_b_feed.monitor".
    // The sink must be loaded first, because its monitor exists only with it.
    const std::string feed = feedSink(name);
    if (loadModule("module-null-sink", {"sink_name=" + feed}) < 0) return -1;
    // Adding a sink may move the default; the rig's sink stays the default.
    pactl({"set-default-sink", kSink});
    return loadModule("module-remap-source", {"source_name=" + name, "master=" + feed + ".monitor"});
}

bool PulseRig::unloadModule(int index) {
    int rc = -1;
    pactl({"unload-module", std::to_string(index)}, &rc);
    return rc == 0;
}

std::optional<bool> PulseRig::sourceMuted(const std::string& source) const {
    int rc = -1;
    const std::string out = pactl({"get-source-mute", source}, &rc);
    if (rc != 0) return std::nullopt;
    if (out.find("yes") != std::string::npos) return true;
    if (out.find("no") != std::string::npos) return false;
    return std::nullopt;
}

bool PulseRig::setSourceMuted(const std::string& source, bool muted) const {
    int rc = -1;
    pactl({"set-source-mute", source, muted ? "1" : "0"}, &rc);
    return rc == 0;
}

int PulseRig::start(const std::string& program, const std::vector<std::string>& args) {
    auto p = std::make_unique<QProcess>();
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    dieWithParent(*p);
    p->start(QString::fromStdString(program), toList(args));
    // A failed start uses up no handle and keeps no entry in clients_.
    if (!p->waitForStarted(5000)) return -1;
    const int handle = nextHandle_++;
    clients_[handle] = std::move(p);
    return handle;
}

int PulseRig::record(const std::string& source) {
    return start("parecord", {"--device=" + source, "--raw", "/dev/null"});
}

int PulseRig::playTone(double hz, double seconds, const std::string& sink, double amplitude) {
    constexpr int rate = 48000;
    // 3 s give 144000 frames, or 288000 bytes at two bytes each; a negative length counts as zero.
    const auto frames = static_cast<std::size_t>(std::max(0.0, seconds) * rate);
    QByteArray pcm(static_cast<qsizetype>(frames * 2), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
    // The default amplitude of 0.5 peaks near 16384. Values above 1 would not fit the 16-bit
    // samples.
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<std::int16_t>(std::lround(
            32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
    // The counter gives each tone its own file, so a new tone does not overwrite one still
    // playing.
    const std::string path = dir_ + "/tone-" + std::to_string(nextTone_++) + ".raw";
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(pcm) != pcm.size()) return -1;
    f.close();
    // Raw data has no header, so these options must match the samples generated above.
    std::vector<std::string> args{"--playback", "--raw", "--format=s16le", "--rate=48000", "--channels=1"};
    if (!sink.empty()) args.push_back("--device=" + sink);
    args.push_back(path);
    return start("pacat", args);
}

int PulseRig::playFile(const std::string& path, const std::string& sink) {
    std::vector<std::string> args;
    if (!sink.empty()) args.push_back("--device=" + sink);
    args.push_back(path);
    return start("paplay", args);
}

// An unknown or stopped handle reads as not running. QProcess notices an exit while events are
// processed, so poll this through waitUntil().
bool PulseRig::running(int handle) const {
    const auto it = clients_.find(handle);
    return it != clients_.end() && it->second->state() != QProcess::NotRunning;
}

void PulseRig::stop(int handle) {
    const auto it = clients_.find(handle);
    if (it == clients_.end()) return;
    end(*it->second);
    clients_.erase(it);
}

bool PulseRig::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The last call catches a condition that came true during the final sleep.
        if (timer.elapsed() > timeoutMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside a running event loop deleteLater() would wait for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    return true;
}

} // namespace testing_support
