#pragma once
// Another app owning the clipboard for the life of the object: the clip_owner program (see
// ClipOwner.cpp) started with the given offers, ready once it says so.
#include <QProcess>
#include <QStringList>

namespace testing_support {

class ClipOwnerProcess {
public:
    ClipOwnerProcess(const QString& program, const QStringList& args) {
        process_.start(program, args);
        ready_ = process_.waitForReadyRead(5000) && process_.readLine().trimmed() == "ready";
    }
    ~ClipOwnerProcess() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    ClipOwnerProcess(const ClipOwnerProcess&) = delete;
    ClipOwnerProcess& operator=(const ClipOwnerProcess&) = delete;
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

} // namespace testing_support
