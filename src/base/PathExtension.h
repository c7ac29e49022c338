#pragma once
// The extension of a path as the desktop's file rules see it. Unlike QFileInfo::suffix, a name
// that only starts with a dot (".bashrc") has no extension, and neither has a name ending in one.
#include <string>
#include <string_view>

namespace base {

// The last path component, ignoring trailing slashes ("/a/b/" gives "b").
std::string lastPathComponent(std::string_view path);

// The text after the last dot of the last path component, or empty when there is none: a dot
// that starts the name (".bashrc", "..x"), a name ending in a dot ("notes.") and a name
// without a dot have no extension. The case is kept.
std::string pathExtension(std::string_view path);

} // namespace base
