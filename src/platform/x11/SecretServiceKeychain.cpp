/*
 * Stores, fetches and deletes secrets by turning each call into a QtKeychain job on a separate
 * thread. read, write and remove post a lambda to context_, whose event loop starts the job, then
 * wait on an Answer that the job's finished signal fills. The lambdas hold copies of the arguments
 * and share the Answer, so a job may finish after its caller has timed out and returned.
 */
#include "platform/x11/SecretServiceKeychain.h"

#include "base/Log.h"
#include "base/Text.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace platform {
namespace {

// The answer of one job, shared with the keychain thread: a job that outlives its caller's
// wait still has somewhere to put its result.
struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    // Tested as the wait's predicate, so an answer set before the wait begins is not lost and a
    // spurious wake-up does not end it.
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;

    void set(QKeychain::Error e, QByteArray d) {
        std::lock_guard lock(mutex);
        error = e;
        data = std::move(d);
        done = true;
        ready.notify_all();
    }
    bool wait(double seconds) {
        std::unique_lock lock(mutex);
        return ready.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; });
    }
};

template <typename Job> void configure(Job* job, const std::string& account) {
    // The job deletes itself after finished, so its results must be copied out in that signal's
    // handler.
    job->setAutoDelete(true);
    // Never keep a secret in a settings file when the keychain is missing.
    job->setInsecureFallback(false);
    job->setKey(QString::fromStdString(account));
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(double timeoutSeconds)
    : timeout_(timeoutSeconds), thread_(new QThread), context_(new QObject) {
    thread_->setObjectName("keychain");
    context_->moveToThread(thread_);
    // context_ belongs to thread_, so it is deleted there as the thread ends and the destructor
    // must not delete it.
    QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->start();
}

SecretServiceKeychain::~SecretServiceKeychain() {
    thread_->quit();
    // The wait outlasts a call's timeout by a second: 5.0 gives 6000 ms. Deleting a QThread that
    // still runs would be fatal.
    if (thread_->wait(QDeadlineTimer(static_cast<qint64>(timeout_ * 1000) + 1000))) {
        delete thread_;
    } else {
        // A job stuck in the keyring; leave the thread to the process's end rather than crash.
        base::log("keychain thread did not stop in time");
    }
}

std::optional<std::string> SecretServiceKeychain::read(const std::string& service,
                                                       const std::string& account) {
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(context_, [answer, service, account] {
        auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service));
        configure(job, account);
        // Connected before start, so the signal cannot come before there is a slot for it.
        QObject::connect(job, &QKeychain::Job::finished,
                         [answer, job] { answer->set(job->error(), job->binaryData()); });
        job->start();
    });
    if (!answer->wait(timeout_)) {
        base::log("keychain read timed out");
        return std::nullopt;
    }
    std::lock_guard lock(answer->mutex);
    // A missing entry and a failed keyring look the same to the caller.
    if (answer->error != QKeychain::NoError) return std::nullopt;
    return answer->data.toStdString();
}

bool SecretServiceKeychain::write(const std::string& service, const std::string& account,
                                  const std::string& bytes) {
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(context_, [answer, service, account, bytes] {
        auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service));
        configure(job, account);
        // Text goes in as text, so other keyring tools show it as it is.
        if (base::text::isValidUtf8(bytes))
            job->setTextData(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
        else
            job->setBinaryData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        QObject::connect(job, &QKeychain::Job::finished, [answer, job] { answer->set(job->error(), {}); });
        job->start();
    });
    // A timeout only ends the wait: the job is not cancelled and may still store the bytes later.
    if (!answer->wait(timeout_)) {
        base::log("keychain write timed out");
        return false;
    }
    std::lock_guard lock(answer->mutex);
    return answer->error == QKeychain::NoError;
}

bool SecretServiceKeychain::remove(const std::string& service, const std::string& account) {
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(context_, [answer, service, account] {
        auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service));
        configure(job, account);
        QObject::connect(job, &QKeychain::Job::finished, [answer, job] { answer->set(job->error(), {}); });
        job->start();
    });
    if (!answer->wait(timeout_)) {
        base::log("keychain delete timed out");
        return false;
    }
    std::lock_guard lock(answer->mutex);
    // An entry already gone counts as removed, so a second remove of the same account also gives
    // true.
    return answer->error == QKeychain::NoError || answer->error == QKeychain::EntryNotFound;
}

} // namespace platform
