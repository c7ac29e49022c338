#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>

namespace base {

bool writeAtomically(const std::string& path, std::string_view bytes, bool sync, int mode) {
    const QString target = QString::fromStdString(path);
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath())) return false;
    QFile::setPermissions(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (mode & 0044) perms |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
    file.setPermissions(perms);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    if (sync && !file.flush()) {
        file.cancelWriting();
        return false;
    }
    // QSaveFile::commit() fsyncs before the rename.
    (void)sync;
    return file.commit();
}

std::optional<std::string> readFile(const std::string& path, std::int64_t limit) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (file.size() > limit) return std::nullopt;
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit || file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

std::string setAside(const std::string& path, std::string_view prefix) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return setAside(path, prefix, std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string setAside(const std::string& path, std::string_view prefix, std::int64_t unixSeconds) {
    const QFileInfo info(QString::fromStdString(path));
    const QString base = info.absolutePath() + "/" + QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())) +
                         QString::number(unixSeconds);
    QString target = base + ".json";
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n) target = base + "-" + QString::number(n) + ".json";
    if (QFileInfo::exists(target)) return {};
    if (QFile::rename(info.absoluteFilePath(), target)) return target.toStdString();
    if (QFile::copy(info.absoluteFilePath(), target)) return target.toStdString();
    return {};
}

} // namespace base
