#pragma once
// Files that must survive crashes: whole-file atomic rewrites, and setting an unreadable file
// aside under a new name instead of overwriting it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk when `sync` is set,
// and renames it over `path`. Creates missing folders on the way with mode 0700. On any
// failure the old file is left as it was, the temporary file is removed and false is returned.
// The temporary file is named ".<file name>.XXXXXX.tulo-tmp": hidden, and with a suffix of
// our own, so that a leftover can never be mistaken for a file a person named.
bool writeAtomically(const std::string& path, std::string_view bytes, bool sync = true, int mode = 0600);

// Removes the temporary files of writes to `path` that a killed process left behind: regular
// files of exactly the form above, nothing else. A leftover holds nothing the real file lacks.
void removeWriteLeftovers(const std::string& path);

// Creates `dir` and every missing folder on the way with mode 0700 (existing ones are left
// as they are). True when `dir` is a folder afterwards.
bool makePrivateDirs(const std::string& dir);

// Reads at most `limit` bytes of a regular file; nullopt when the file is missing, not a
// regular file, unreadable or larger.
std::optional<std::string> readFile(const std::string& path, std::int64_t limit);

// Moves `path` to "<folder>/<prefix><unix seconds>.json" beside it (a numbered suffix when
// that name is taken); when the move fails, copies it there instead. Returns the new path, or
// empty when neither worked.
std::string setAside(const std::string& path, std::string_view prefix);
std::string setAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds);

// Copies `path` under the same kind of name as setAside(), leaving `path` where it is.
// Returns the copy's path, or empty when no copy was made.
std::string copyAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds);

} // namespace base
