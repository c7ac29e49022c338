#pragma once
// Whether some other process holds a camera open: a look through /proc/<pid>/fd for a link to a
// camera's device node. Only links are read (never the target opened or examined), the look is
// bounded in processes, descriptors and time, and it runs on a worker of its own, one at a time.
// What it cannot see: other users' processes, a /proc mounted with hidepid, and cameras that are
// not such device nodes; an app that keeps the device open without streaming counts as in use.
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
// One look through `procRoot`, skipping `self`; stops at the first camera found.
bool scanForCamera(const std::string& procRoot, std::string_view prefix, pid_t self,
                   const CameraScan& limits = {});

class CameraWatch {
public:
    explicit CameraWatch(std::string prefix = "/dev/video", std::string procRoot = "/proc");
    ~CameraWatch();
    CameraWatch(const CameraWatch&) = delete;
    CameraWatch& operator=(const CameraWatch&) = delete;

    // The newest finished look; starts the next one unless one is running.
    bool poll();
    // Until the running look is done (for tests and measurements).
    void wait() { pool_.waitForDone(); }

private:
    const std::string prefix_, procRoot_;
    QThreadPool pool_;
    std::mutex mutex_;
    bool latest_ = false;
    bool running_ = false;
};

} // namespace onair
