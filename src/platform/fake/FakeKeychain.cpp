/*
 * Serves secrets from a map keyed by service and account, with one mutex guarding the entries, the
 * switches and the call record. Each operation is recorded before the failure switches are
 * checked, so refused calls appear as well.
 */
#include "platform/fake/FakeKeychain.h"

namespace platform {

std::optional<std::string> FakeKeychain::read(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    calls_.push_back("read " + account);
    // Unavailable and not found both give nullopt, so a caller cannot tell them apart from the
    // result.
    if (!available_) return std::nullopt;
    const auto it = entries_.find({service, account});
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

bool FakeKeychain::write(const std::string& service, const std::string& account, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    calls_.push_back("write " + account);
    if (!available_ || writesFail_) return false;
    entries_[{service, account}] = bytes;
    return true;
}

bool FakeKeychain::remove(const std::string& service, const std::string& account) {
    std::lock_guard lock(mutex_);
    calls_.push_back("remove " + account);
    if (!available_) return false;
    // Removing an absent entry still succeeds.
    entries_.erase({service, account});
    return true;
}

void FakeKeychain::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeKeychain::setWritesFail(bool fail) {
    std::lock_guard lock(mutex_);
    writesFail_ = fail;
}

// Returns a copy made under the lock, so the caller can inspect it while a worker goes on writing.
std::map<std::pair<std::string, std::string>, std::string> FakeKeychain::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> FakeKeychain::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace platform
