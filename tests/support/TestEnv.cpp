/*
 * Gives tests a scratch folder and an environment override, each undone by its destructor, along
 * with whole-file reads and writes and an event-loop wait. Nested overrides of one variable must
 * end in reverse order, since each puts back the value it found.
 */
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
    QTemporaryDir dir(QDir::tempPath() + "/tulo-test-XXXXXX");
    // The local object must not delete the folder when the constructor returns; the destructor
    // does it.
    dir.setAutoRemove(false);
    if (!dir.isValid()) throw std::runtime_error("cannot make a scratch folder");
    path_ = dir.path().toStdString();
}

ScratchDir::~ScratchDir() { QDir(QString::fromStdString(path_)).removeRecursively(); }

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

// A missing file and an empty one both give an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace testing_support
