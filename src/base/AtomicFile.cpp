#include "base/AtomicFile.h"

#include "base/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace base {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view tempSuffix = ".tulo-tmp";
constexpr std::size_t tempRandomChars = 6; // mkstemp's XXXXXX

std::string folderOf(const fs::path& path) {
    const fs::path parent = path.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool isTempName(std::string_view name, std::string_view fileName) {
    // "." + fileName + "." + six letters or digits + suffix, and nothing else.
    const std::size_t size = 1 + fileName.size() + 1 + tempRandomChars + tempSuffix.size();
    if (name.size() != size || name[0] != '.' || name.substr(1, fileName.size()) != fileName ||
        name[1 + fileName.size()] != '.' || !name.ends_with(tempSuffix))
        return false;
    const std::string_view random = name.substr(2 + fileName.size(), tempRandomChars);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // the rename itself is durable only once the folder is
    ::close(fd);
}

// A free "<folder>/<prefix><seconds>[-n].json" beside `path`, or empty when all are taken.
QString freeAsideName(const std::string& path, std::string_view prefix, std::int64_t unixSeconds) {
    const QFileInfo info(QString::fromStdString(path));
    const QString base = info.absolutePath() + "/" +
                         QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())) +
                         QString::number(unixSeconds);
    QString target = base + ".json";
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = base + "-" + QString::number(n) + ".json";
    if (QFileInfo::exists(target)) return {};
    return target;
}

} // namespace

bool makePrivateDirs(const std::string& dir) {
    if (dir.empty()) return false;
    fs::path sofar;
    for (const auto& part : fs::path(dir)) {
        sofar /= part;
        const std::string p = sofar.string();
        if (::mkdir(p.c_str(), 0700) == 0) {
            ::chmod(p.c_str(), 0700); // whatever the umask took away
            continue;
        }
        if (errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAtomically(const std::string& path, std::string_view bytes, bool sync, int mode) {
    const std::string folder = folderOf(path);
    // Folders made here are private; one that exists keeps the mode its owner gave it (a
    // folder made read-only stays so, and the write fails).
    if (!makePrivateDirs(folder)) return false;

    // A link to the real file is kept, and the file it points to is replaced.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    const std::string targetFolder = folderOf(target);
    std::string templ = targetFolder + "/." + target.filename().string() + "." +
                        std::string(tempRandomChars, 'X') + std::string(tempSuffix);
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(tempSuffix.size()), O_CLOEXEC);
    if (fd < 0) return false;
    const auto fail = [&] {
        ::unlink(name.data());
        return false;
    };
    bool ok = writeAll(fd, bytes) && (!sync || ::fsync(fd) == 0) &&
              ::fchmod(fd, static_cast<mode_t>(mode & 0777)) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(name.data(), target.c_str()) != 0) return fail();
    if (sync) syncFolder(targetFolder);
    return true;
}

void removeWriteLeftovers(const std::string& path) {
    const fs::path p(path);
    const std::string fileName = p.filename().string();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folderOf(p), ec)) {
        if (!isTempName(e.path().filename().string(), fileName)) continue;
        std::error_code ignored;
        if (e.symlink_status(ignored).type() == fs::file_type::regular) fs::remove(e.path(), ignored);
    }
}

std::optional<std::string> readFile(const std::string& path, std::int64_t limit) {
    if (limit < 0) return std::nullopt;
    auto file = RegularFile::read(path, static_cast<std::size_t>(limit));
    if (file.status != RegularFile::Status::ok) return std::nullopt;
    return std::move(file.bytes);
}

std::string setAside(const std::string& path, std::string_view prefix) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return setAside(path, prefix, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string setAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds) {
    const QString target = freeAsideName(path, prefix, unixSeconds);
    if (target.isEmpty()) return {};
    const QString source = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (QFile::rename(source, target)) return target.toStdString();
    if (QFile::copy(source, target)) return target.toStdString();
    return {};
}

std::string copyAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds) {
    const QString target = freeAsideName(path, prefix, unixSeconds);
    if (target.isEmpty()) return {};
    const QString source = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (QFile::copy(source, target)) return target.toStdString();
    return {};
}

} // namespace base
