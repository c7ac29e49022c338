/*
 * Turns a signal into a Qt signal by way of a pipe shared by the whole process. The constructor
 * opens the pipe and installs `onSignal`, which writes one byte; the notifier then wakes `drain`
 * in the event loop, and `drain` logs and emits `quitRequested`. The destructor undoes this in
 * reverse.
 */
#include "app/QuitSignals.h"

#include "base/Log.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
constexpr std::array<int, 3> watched{SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};

extern "C" void onSignal(int signo) {
    // Only async-signal-safe calls here; a full pipe already holds a request to quit.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

const char* nameOf(int signo) {
    switch (signo) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}
} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // A descriptor already in place belongs to another watcher. `installed_` then stays false, so
    // this object's destructor leaves the other's pipe and handlers alone.
    if (pipeFds[0] >= 0 || ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        base::log("cannot watch for quit signals");
        return;
    }
    installed_ = true;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The handlers go in last, once the pipe they write to exists.
    for (int signo : watched)
        ::sigaction(signo, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!installed_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Defaults return before the pipe closes, so `onSignal` cannot write to a closed descriptor.
    for (int signo : watched)
        ::sigaction(signo, &action, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void QuitSignals::drain() {
    unsigned char byte = 0;
    int last = 0;
    // The non-blocking read empties the pipe, so SIGINT followed by SIGTERM gives one request,
    // logged as SIGTERM.
    while (::read(pipeFds[0], &byte, 1) == 1)
        last = byte;
    if (last == 0) return;
    base::log(std::string(nameOf(last)) + ": quitting");
    emit quitRequested();
}
