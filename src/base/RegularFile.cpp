#include "base/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

RegularFile RegularFile::read(const std::string& path, std::size_t maxBytes) {
    RegularFile out;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        struct stat st {};
        if (errno == ENOENT && ::lstat(path.c_str(), &st) != 0) {
            out.status = Status::missing;
        } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            out.status = Status::notRegular;
        } else {
            out.status = Status::failed;
        }
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        out.status = Status::failed;
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.status = Status::notRegular;
        return out;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        out.status = Status::tooLarge;
        return out;
    }
    // A regular file never blocks; clear the flag anyway so reads behave plainly.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            out.status = Status::failed;
            return out;
        }
        // The file may grow while it is read: the limit still holds.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            out.status = Status::tooLarge;
            return out;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.status = Status::ok;
    out.bytes = std::move(bytes);
    return out;
}

} // namespace base
