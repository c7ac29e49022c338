#pragma once
// Whether some other process holds a camera open: a look through /proc/<pid>/fd for a link to a
// camera's device node. Only links are read (never the target opened or examined), the look is
// bounded in processes, descriptors and time, and it runs on a worker of its own, one at a time.
// What it cannot see: other users' processes, a /proc mounted with hidepid, and cameras that are
// not such device nodes; an app that keeps the device open without streaming counts as in use.
// Looks are made only when they can find something new: at the first poll, after a camera's
// node was opened or closed, or when nodes came or went (inotify); with no camera node there is
// nothing to look for. Where inotify is unavailable every poll starts a look.
#include <QThreadPool>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace onair {

struct CameraScan {
    std::size_t processes = 4096;
    std::size_t descriptors = 1024; // per process
    std::chrono::milliseconds budget{50};
};

// `link` is `prefix` followed by one or more digits and nothing else.
bool isCameraPath(std::string_view link, std::string_view prefix);
// One look through `procRoot`, skipping `self`; stops at the first camera found. `complete`
// tells whether the look got through every process (false: it stopped at a bound).
bool scanForCamera(const std::string& procRoot, std::string_view prefix, pid_t self,
                   const CameraScan& limits = {}, bool* complete = nullptr);

class CameraWatch {
public:
    explicit CameraWatch(std::string prefix = "/dev/video", std::string procRoot = "/proc",
                         CameraScan limits = {});
    ~CameraWatch();
    CameraWatch(const CameraWatch&) = delete;
    CameraWatch& operator=(const CameraWatch&) = delete;

    // The newest finished look; starts the next one when something changed and none is running.
    bool poll();
    // Looks started so far (for tests and measurements).
    int looks() const { return looks_; }
    // Until the running look is done (for tests and measurements).
    void wait() { pool_.waitForDone(); }

private:
    // Reads the changes inotify saw; true when a look is due.
    bool changed();
    // Watches every camera node there is now; false when there is none.
    bool watchNodes();

    const std::string prefix_, procRoot_;
    const CameraScan limits_;
    int inotify_ = -1;
    bool due_ = true;
    bool anyNode_ = true;
    int looks_ = 0;
    QThreadPool pool_;
    std::mutex mutex_;
    bool latest_ = false;
    bool running_ = false;
};

} // namespace onair
