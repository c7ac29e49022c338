#pragma once
// Shows a file selected in the desktop's file manager ("Show in Finder"): the file manager's
// ShowItems call on the session bus, asked without waiting; when no file manager answers within
// two seconds, or none is on the bus, the file's folder is opened instead. Main thread only.
#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

class FileReveal : public QObject {
    Q_OBJECT
public:
    static constexpr int timeoutMs = 2000;
    static constexpr const char* service = "org.freedesktop.FileManager1";
    static constexpr const char* objectPath = "/org/freedesktop/FileManager1";

    // `openFolder` opens a folder with the desktop's default app.
    FileReveal(QDBusConnection bus, std::function<void(const QUrl& folder)> openFolder,
               QObject* parent = nullptr);

    // The app's: the session bus, folders opened with the desktop's default app.
    static FileReveal& shared();

    void reveal(const std::string& path);

signals:
    // After each reveal: whether the file manager took it (false: the folder was opened).
    void done(bool shown);

private:
    QDBusConnection bus_;
    std::function<void(const QUrl&)> openFolder_;
};
