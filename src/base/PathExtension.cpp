/*
 * Takes the last name of a path and its extension by string work alone, without touching the file
 * system.
 */
#include "base/PathExtension.h"

namespace base {

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
    const std::string name = lastPathComponent(path);
    if (name.empty() || name == "/" || name.back() == '.' || name.starts_with("..")) return {};
    const auto dot = name.rfind('.');
    // In "archive.tar.gz" the last dot is at index 11, which gives "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

} // namespace base
