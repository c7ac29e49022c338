#include "base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace base {
namespace {
std::atomic<LogSink> sink{nullptr};
std::mutex writeLock;
} // namespace

void log(std::string_view line) {
    if (LogSink s = sink.load()) {
        s(line);
        return;
    }
    std::string out = "Tulo: ";
    out.append(line);
    out.push_back('\n');
    std::lock_guard lock(writeLock);
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

void setLogSink(LogSink s) { sink.store(s); }

} // namespace base
