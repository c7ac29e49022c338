#include "onair/CameraWatch.h"

#include <cctype>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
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

bool scanForCamera(const std::string& procRoot, std::string_view prefix, pid_t self,
                   const CameraScan& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.budget;
    Dir proc(opendir(procRoot.c_str()));
    if (!proc) return false;
    const std::string own = std::to_string(self);
    std::size_t processes = 0;
    char target[256];
    while (dirent* p = readdir(proc.get())) {
        if (!numeric(p->d_name) || own == p->d_name) continue;
        if (++processes > limits.processes || std::chrono::steady_clock::now() > deadline) return false;
        // Relative to /proc: no walk of the whole path for each process.
        const int fd = openat(dirfd(proc.get()), (std::string(p->d_name) + "/fd").c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue; // gone, or another user's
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
            if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) continue;
            if (isCameraPath(std::string_view(target, static_cast<std::size_t>(n)), prefix)) return true;
        }
    }
    return false;
}

CameraWatch::CameraWatch(std::string prefix, std::string procRoot)
    : prefix_(std::move(prefix)), procRoot_(std::move(procRoot)) {
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(5000);
}

CameraWatch::~CameraWatch() {
    pool_.waitForDone();
}

bool CameraWatch::poll() {
    std::lock_guard lock(mutex_);
    if (!running_) {
        running_ = true;
        pool_.start([this] {
            const bool found = scanForCamera(procRoot_, prefix_, getpid());
            std::lock_guard lock(mutex_);
            latest_ = found;
            running_ = false;
        });
    }
    return latest_;
}

} // namespace onair
