/*
 * Runs keychain reads and changes on one background thread and hands back futures. get() and set()
 * pick the keychain on the calling thread, then runOff() queues the work and fulfils a promise
 * when it is done. The mutex guards only the choice of keychain, not the calls made on it.
 */
#include "shell/Secrets.h"

#include "base/Text.h"
#include "platform/Keychain.h"
#include "platform/x11/SecretServiceKeychain.h"

#include <QPromise>
#include <QThreadPool>
#include <mutex>

namespace Secrets {
namespace {

std::mutex keychainMutex;
// Never destroyed: the keychain's thread must not be torn down after the application object.
auto& current = *new std::shared_ptr<platform::Keychain>;

// The default is made on first need, so a keychain installed earlier with useKeychain() keeps it
// from being built.
std::shared_ptr<platform::Keychain> keychain() {
    std::lock_guard lock(keychainMutex);
    if (!current) current = std::make_shared<platform::SecretServiceKeychain>();
    return current;
}

// One worker, so a set followed by a get sees the new value.
QThreadPool& pool() {
    static QThreadPool* p = [] {
        auto* pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
        return pool;
    }();
    return *p;
}

template <typename T, typename Work> QFuture<T> runOff(Work work) {
    // QPromise can only be moved; sharing it lets the queued task be copied.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool().start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

QFuture<std::optional<std::string>> get(const std::string& account) {
    // Account and keychain are captured by value: the caller's string may be gone when the worker
    // runs, and a later useKeychain() does not affect work already queued.
    return runOff<std::optional<std::string>>([account, kc = keychain()]() -> std::optional<std::string> {
        auto bytes = kc->read(service, account);
        if (!bytes || !base::text::isValidUtf8(*bytes)) return std::nullopt;
        return bytes;
    });
}

QFuture<bool> set(const std::string& account, const std::optional<std::string>& value) {
    return runOff<bool>([account, value, kc = keychain()] {
        if (!value || value->empty()) return kc->remove(service, account);
        return kc->write(service, account, *value);
    });
}

void useKeychain(std::shared_ptr<platform::Keychain> keychain) {
    std::lock_guard lock(keychainMutex);
    current = std::move(keychain);
}

} // namespace Secrets
