/*
 * Finds out whether another process has a camera node open by reading the links in each process's
 * fd folder. poll() drains the inotify events, notes whether a look is due, starts one on the
 * worker if none is running, and returns the last finished result, so what a look finds shows from
 * a later poll on. The mutex guards the flags shared with the worker, while the scan itself runs
 * outside it and does not hold up poll().
 */
#include "onair/CameraWatch.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

namespace onair {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

bool numeric(const char* name) {
    if (!*name) return false;
    for (const char* c = name; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    return true;
}

} // namespace

bool isCameraPath(std::string_view link, std::string_view prefix) {
    if (link.size() <= prefix.size() || link.substr(0, prefix.size()) != prefix) return false;
    for (char c : link.substr(prefix.size()))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool scanForCamera(const std::string& procRoot, std::string_view prefix, pid_t self, const CameraScan& limits,
                   bool* complete) {
    if (complete) *complete = true;
    const auto deadline = std::chrono::steady_clock::now() + limits.budget;
    Dir proc(opendir(procRoot.c_str()));
    if (!proc) return false;
    const std::string own = std::to_string(self);
    std::size_t processes = 0;
    char target[256];
    while (dirent* p = readdir(proc.get())) {
        if (!numeric(p->d_name) || own == p->d_name) continue;
        // Only other processes are counted. With a limit of 4096 the 4097th ends the look, and
        // `complete` tells the caller that the false is not a full answer.
        if (++processes > limits.processes || std::chrono::steady_clock::now() > deadline) {
            if (complete) *complete = false;
            return false;
        }
        // Relative to /proc: no walk of the whole path for each process.
        const int fd = openat(dirfd(proc.get()), (std::string(p->d_name) + "/fd").c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue; // gone, or another user's
        // On success the directory stream owns the descriptor and closes it; only after a failure
        // must it be closed here.
        Dir fds(fdopendir(fd));
        if (!fds) {
            close(fd);
            continue;
        }
        const int at = dirfd(fds.get());
        std::size_t seen = 0;
        while (dirent* f = readdir(fds.get())) {
            if (!numeric(f->d_name)) continue;
            if (++seen > limits.descriptors) break;
            const ssize_t n = readlinkat(at, f->d_name, target, sizeof target);
            // readlinkat adds no end mark and cuts long links without saying so. A result that
            // fills the buffer may be cut, so it is skipped.
            if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) continue;
            if (isCameraPath(std::string_view(target, static_cast<std::size_t>(n)), prefix)) return true;
        }
    }
    return false;
}

CameraWatch::CameraWatch(std::string prefix, std::string procRoot, CameraScan limits)
    : prefix_(std::move(prefix)), procRoot_(std::move(procRoot)), limits_(limits) {
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(5000);
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const auto slash = prefix_.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : prefix_.substr(0, slash + 1);
    // Nodes coming and going show in their folder; without a watch there, every poll looks.
    if (inotify_ >= 0 && inotify_add_watch(inotify_, dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_TO) < 0) {
        close(inotify_);
        inotify_ = -1;
    }
    // The folder's watch is in place before the nodes are listed, so one created in between still
    // raises an event.
    anyNode_ = watchNodes();
}

CameraWatch::~CameraWatch() {
    // The worker uses this object's members, and some of them are destroyed before the pool, so it
    // has to finish first.
    pool_.waitForDone();
    if (inotify_ >= 0) close(inotify_);
}

bool CameraWatch::watchNodes() {
    const auto slash = prefix_.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : prefix_.substr(0, slash + 1);
    Dir d(opendir(dir.c_str()));
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d.get())) {
        const std::string path = dir + e->d_name;
        if (!isCameraPath(path, prefix_)) continue;
        any = true;
        // Adding a watch twice keeps the one watch.
        if (inotify_ >= 0) inotify_add_watch(inotify_, path.c_str(), IN_OPEN | IN_CLOSE);
    }
    return any;
}

bool CameraWatch::changed() {
    if (inotify_ < 0) return true;
    alignas(inotify_event) char buffer[4096];
    bool opened = false, nodes = false;
    // Reads until the non-blocking descriptor has nothing left, so old events do not make later
    // polls look again.
    for (;;) {
        const ssize_t n = read(inotify_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->mask & (IN_CREATE | IN_DELETE | IN_MOVED_TO)) {
                nodes = true;
            } else if (e->mask & (IN_OPEN | IN_CLOSE | IN_Q_OVERFLOW)) {
                opened = true;
            }
            // Records vary in length, as the name's bytes follow the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    // A new node has no watch of its own yet, so the nodes are listed again.
    if (nodes) anyNode_ = watchNodes();
    return opened || nodes;
}

bool CameraWatch::poll() {
    std::lock_guard lock(mutex_);
    if (changed()) due_ = true;
    if (due_ && !anyNode_) {
        // No camera node at all: nothing can hold one.
        due_ = false;
        latest_ = false;
    }
    // If a look is running, due_ stays set, so a change seen meanwhile leads to another look
    // afterwards.
    if (due_ && !running_) {
        due_ = false;
        running_ = true;
        ++looks_;
        pool_.start([this] {
            bool complete = true;
            const bool found = scanForCamera(procRoot_, prefix_, getpid(), limits_, &complete);
            std::lock_guard lock(mutex_);
            latest_ = found;
            running_ = false;
            // A look cut short by its bounds proves nothing: the next poll looks again.
            if (!found && !complete) due_ = true;
        });
    }
    return latest_;
}

} // namespace onair
