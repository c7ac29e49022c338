#pragma once
// Runs one child process with an argument vector (never a command string), nothing on its
// standard input, both output streams collected, within a time-out. Blocking: call it only on a
// worker, never on the main thread. Never throws; nothing is logged.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Shell {

struct Result {
    std::string out; // standard output as UTF-8; empty when not valid UTF-8
    std::string err; // standard error; the start error's description when the child did not start
    int code = 0;    // exit status; -1 not started; -2 stopped at the time-out
    bool timedOut = false;
};

// Bytes written from other threads, read under the same lock. Keeps at most `cap` bytes: the
// rest is dropped, and a cut never splits a UTF-8 sequence.
class Box {
public:
    explicit Box(std::size_t cap = 16u << 20) : cap_(cap) {}
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    void add(const char* bytes, std::size_t size);
    void add(const std::string& bytes) { add(bytes.data(), bytes.size()); }
    // The bytes as UTF-8, or empty when they are not valid UTF-8.
    std::string text() const;
    std::string bytes() const;
    std::size_t size() const;
    // True once bytes were dropped at the cap.
    bool overflowed() const;

private:
    mutable std::mutex lock_;
    std::string data_;
    std::size_t cap_;
    bool full_ = false;
};

// How long a child asked to stop at the time-out gets before its process group is killed.
inline constexpr double graceSeconds = 2.0;

Result run(const std::string& path, const std::vector<std::string>& args,
           const std::optional<std::string>& cwd, double timeout);

} // namespace Shell
