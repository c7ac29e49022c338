#pragma once
// Reads the CLIPBOARD selection over an X connection and a hidden window of its own, on one worker
// thread, with INCR transfers, caps and time-outs (see ClipboardReader.h).
#include "platform/ClipboardReader.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform {

class XcbClipboardReader final : public QObject, public ClipboardReader {
    Q_OBJECT
public:
    explicit XcbClipboardReader(ClipboardLimits limits = {}, QObject* parent = nullptr);
    ~XcbClipboardReader() override;

    void read(std::int64_t change, std::vector<std::string> skipTypes,
              std::function<void(ClipboardSnapshot)> done) override;

    // The local files of a "text/uri-list" (or, with `gnome`, "x-special/gnome-copied-files",
    // whose first line says copy or cut): file URLs only, comments and other schemes skipped.
    static std::vector<std::string> filesFrom(std::string_view list, bool gnome);

private:
    struct Job {
        std::int64_t change;
        std::vector<std::string> skipTypes;
        std::function<void(ClipboardSnapshot)> done;
    };
    void run();

    ClipboardLimits limits_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    std::thread worker_;
};

} // namespace platform
