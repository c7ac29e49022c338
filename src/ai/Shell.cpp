/*
 * Starts a child with posix_spawn, gathers its two output streams in capped buffers and turns its
 * end into a `Result`. `run` sets up the pipes, then loops on poll over both pipes and, where the
 * kernel offers one, a pidfd that becomes readable when the child exits. The loop ends at that
 * exit, not at end of file, so whatever is still in the pipes is drained afterwards. On a time-out
 * the process group gets SIGTERM, then SIGKILL.
 */
#include "ai/Shell.h"

#include "base/Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace Shell {

namespace {

// Drops a UTF-8 sequence left incomplete at the end by a cut.
void dropPartialTail(std::string& s) {
    const std::size_t n = s.size();
    // A UTF-8 sequence is at most four bytes, so its lead lies within the last four. With a tail
    // of E2 82, 82 is skipped and E2 is found at back 2 with len 3, so both bytes go; a whole E2
    // 82 AC has its lead at back 3 and stays.
    for (std::size_t back = 1; back <= 4 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(s[n - back]);
        if ((c & 0xC0) == 0x80) continue; // continuation byte: keep looking for the lead
        std::size_t len = 1;
        if ((c & 0xE0) == 0xC0)
            len = 2;
        else if ((c & 0xF0) == 0xE0)
            len = 3;
        else if ((c & 0xF8) == 0xF0)
            len = 4;
        if (len > back) s.erase(s.begin() + static_cast<std::ptrdiff_t>(n - back), s.end());
        return;
    }
}

std::string describe(int error) {
    return std::error_code(error, std::system_category()).message();
}

Result notStarted(int error) {
    return Result{{}, describe(error), -1, false};
}

// Resetting to -1 makes a second close harmless and marks the pipe as finished for the loops in
// `run`.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Gives -1 where the system call is missing or fails; `run` then falls back to looking every 10
// ms.
int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

// Reads what one readable pipe has; false at end of file or on an error.
bool readSome(int fd, Box& box) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            box.add(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        // Nothing to read just now is not the end, so the pipe stays open.
        if (got < 0 && errno == EAGAIN) return true;
        return false;
    }
}

// Takes only what is buffered now: a process the child started may hold the writing end open
// and keep writing, and must not stall or prolong the read.
void readBuffered(int fd, Box& box) {
    int available = 0;
    if (::ioctl(fd, FIONREAD, &available) != 0 || available <= 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t left = static_cast<std::size_t>(available);
    char buffer[65536];
    // The count taken above bounds the loop, so bytes written meanwhile are left unread.
    while (left > 0) {
        const ssize_t got = ::read(fd, buffer, std::min(left, sizeof buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        box.add(buffer, static_cast<std::size_t>(got));
        left -= static_cast<std::size_t>(got);
    }
}

} // namespace

void Box::add(const char* bytes, std::size_t size) {
    std::lock_guard guard(lock_);
    if (full_) return;
    const std::size_t room = cap_ - data_.size();
    if (size <= room) {
        data_.append(bytes, size);
        return;
    }
    // With a cap of 4 and "abc" stored, adding E2 82 AC has room for E2 only, which is then
    // removed as incomplete. `full_` stays set although a byte is free again, since later bytes
    // would otherwise follow a gap. Input that fits exactly does not set it.
    data_.append(bytes, room);
    full_ = true;
    dropPartialTail(data_);
}

std::string Box::text() const {
    std::lock_guard guard(lock_);
    return base::text::isValidUtf8(data_) ? data_ : std::string();
}

std::string Box::bytes() const {
    std::lock_guard guard(lock_);
    return data_;
}

std::size_t Box::size() const {
    std::lock_guard guard(lock_);
    return data_.size();
}

bool Box::overflowed() const {
    std::lock_guard guard(lock_);
    return full_;
}

Result run(const std::string& path, const std::vector<std::string>& args,
           const std::optional<std::string>& cwd, double timeout) {
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    // Close-on-exec keeps children started by other threads from inheriting the writing ends and
    // holding off end of file. The copies that dup2 makes at 1 and 2 stay open across the exec.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return notStarted(errno);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        // Saved first, because closing may change errno.
        const int e = errno;
        closeFd(outPipe[0]);
        closeFd(outPipe[1]);
        return notStarted(e);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in the order added: the pipe ends must be copied to 1 and 2 before
    // everything from 3 up is closed.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (cwd) posix_spawn_file_actions_addchdir_np(&actions, cwd->c_str());

    // A group of its own, so a time-out reaches whatever the child started; signals as new.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The pointers refer to the strings of `path` and `args`, which outlive the spawn; the array
    // must end in a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copies of the writing ends must go, or reading would never reach end of file.
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    if (started != 0) {
        closeFd(outPipe[0]);
        closeFd(errPipe[0]);
        return notStarted(started);
    }

    Box out, err;
    int pipes[2] = {outPipe[0], errPipe[0]};
    Box* boxes[2] = {&out, &err};
    int pidfd = pidfdOpen(pid);

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, s)));
    };
    const auto deadline = Clock::now() + seconds(timeout);
    // First the deadline, later the end of the grace period.
    auto limit = deadline;
    bool timedOut = false;
    bool exited = false;
    int status = 0;

    // With WNOHANG a child still running leaves `exited` false; with 0 this blocks until it is
    // gone.
    const auto reap = [&](int flags) {
        for (;;) {
            const pid_t w = ::waitpid(pid, &status, flags);
            if (w < 0 && errno == EINTR) continue;
            if (w == pid) exited = true;
            return;
        }
    };

    while (!exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
        // The cast to milliseconds rounds down, so 0.4 ms left would give 0 and spin; adding 1
        // waits 1 ms instead. The upper clamp keeps a huge time-out within an int.
        int waitMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1 << 30));
        if (pidfd < 0) waitMs = std::min(waitMs, 10); // no exit notice: look now and then

        pollfd polled[3];
        int slots[3];
        nfds_t n = 0;
        for (int i = 0; i < 2; ++i) {
            if (pipes[i] < 0) continue;
            polled[n] = {pipes[i], POLLIN, 0};
            slots[n++] = i;
        }
        if (pidfd >= 0) {
            polled[n] = {pidfd, POLLIN, 0};
            slots[n++] = 2;
        }
        const int ready = ::poll(polled, n, waitMs);
        if (ready < 0 && errno != EINTR) break;
        bool exitNoticed = pidfd < 0;
        for (nfds_t k = 0; ready > 0 && k < n; ++k) {
            if (polled[k].revents == 0) continue;
            if (slots[k] == 2) {
                exitNoticed = true;
            } else if (!readSome(pipes[slots[k]], *boxes[slots[k]])) {
                // A pipe at its end would be reported ready again at once, so closing it takes it
                // out of the next poll.
                closeFd(pipes[slots[k]]);
            }
        }
        if (exitNoticed) reap(WNOHANG);
        if (exited) break;
        // With a time-out of 10, SIGTERM goes out at about 10 s and the loop gives up at about 12
        // s. An exit seen in the same round has already left the loop and does not count as timed
        // out.
        if (Clock::now() >= limit) {
            if (timedOut) break; // the grace is over
            timedOut = true;
            ::kill(-pid, SIGTERM);
            limit = Clock::now() + seconds(graceSeconds);
        }
    }
    // After a time-out this applies even if the child itself has exited, as others in its group
    // may remain. After an ordinary exit the group is left alone.
    if (timedOut || !exited) {
        // Nothing of the group may run on after its time: what ignored the polite signal goes now.
        ::kill(-pid, SIGKILL);
        if (!exited) reap(0);
    }
    closeFd(pidfd);
    for (int i = 0; i < 2; ++i) {
        if (pipes[i] < 0) continue;
        readBuffered(pipes[i], *boxes[i]);
        closeFd(pipes[i]);
    }

    // A time-out wins over any exit status, even 0. A child ended by a signal gives the bare
    // signal number, without the 128 that shells add.
    Result result{out.text(), err.text(), 0, timedOut};
    if (timedOut)
        result.code = -2;
    else if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.code = WTERMSIG(status);
    return result;
}

} // namespace Shell
