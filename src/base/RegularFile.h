#pragma once
// Reading a file the user (or any local program) can replace: a FIFO, a device or a socket in
// its place must never block start-up, and a file larger than the reader takes is not read at
// all. The file is opened without blocking and checked with fstat before a byte is read.
#include <cstddef>
#include <string>

namespace base {

struct RegularFile {
    enum class Status {
        ok,         // `bytes` holds the whole file
        missing,    // nothing at the path
        notRegular, // a FIFO, device, socket or folder: never read, moved or deleted
        tooLarge,   // a regular file over the limit: not read
        failed,     // it exists but could not be opened or read
    };
    Status status = Status::missing;
    std::string bytes;

    // Reads the whole file at `path` if it is a regular file of at most `maxBytes` bytes.
    // Symbolic links are followed (the target must be a regular file).
    static RegularFile read(const std::string& path, std::size_t maxBytes);
};

} // namespace base
