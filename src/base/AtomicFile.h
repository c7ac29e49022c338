#pragma once
// Files that must survive crashes: whole-file atomic rewrites, and setting an unreadable file
// aside under a new name instead of overwriting it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk when `sync` is set,
// and renames it over `path`. Creates the parent folder (0700) when missing. On any failure
// the old file is left as it was and false is returned.
bool writeAtomically(const std::string& path, std::string_view bytes, bool sync = true, int mode = 0600);

// Reads at most `limit` bytes; nullopt when the file is missing, unreadable or larger.
std::optional<std::string> readFile(const std::string& path, std::int64_t limit);

// Moves `path` to "<folder>/<prefix><unix seconds>.json" beside it (a numbered suffix when
// that name is taken); when the move fails, copies it there instead. Returns the new path, or
// empty when neither worked.
std::string setAside(const std::string& path, std::string_view prefix);
std::string setAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds);

} // namespace base
