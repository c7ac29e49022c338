/*
 * Derives the app's folders from the XDG variables and creates its private temporary folder and
 * files. dataDir() and configDir() only build strings and create nothing, while makeTempFile()
 * goes through privateTempDir(), which checks the folder again on each call.
 */
#include "base/Paths.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace base::paths {
namespace {
// A relative value counts as unset, so callers need just one test for empty before using their
// default.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return (v != nullptr && v[0] == '/') ? std::string(v) : std::string();
}
std::string home() {
    std::string h = env("HOME");
    return h.empty() ? QDir::homePath().toStdString() : h;
}
} // namespace

std::string dataDir() {
    std::string base = env("XDG_DATA_HOME");
    if (base.empty()) base = home() + "/.local/share";
    return base + "/Tulo";
}

std::string configDir() {
    std::string base = env("XDG_CONFIG_HOME");
    if (base.empty()) base = home() + "/.config";
    return base + "/tulo";
}

std::string privateTempDir() {
    std::string base = env("XDG_RUNTIME_DIR");
    if (base.empty()) base = QDir::tempPath().toStdString();
    std::string dir = base + "/tulo-" + std::to_string(::getuid());
    // EEXIST is the normal case after first use; the checks below then decide whether the folder
    // is accepted.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // Refuse a folder someone else made or that others can enter; never follow a link.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return {};
    if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return {};
    return dir;
}

std::string makeTempFile(const std::string& stem, const std::string& suffix) {
    const std::string dir = privateTempDir();
    if (dir.empty()) return {};
    std::string templ = dir + "/" + stem + "-XXXXXX" + suffix;
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // mkstemps() rewrites the X characters in place, hence the writable, null-terminated buffer.
    // The suffix length, 4 for ".png", tells it where they end.
    const int fd = ::mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    ::close(fd);
    return std::string(buf.data());
}

} // namespace base::paths
