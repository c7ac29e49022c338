#pragma once
// An in-memory keychain for tests. Thread-safe (the app calls keychains from a worker); can be
// made to refuse every call or only writes, and records the calls it got.
#include "platform/Keychain.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class FakeKeychain final : public Keychain {
public:
    std::optional<std::string> read(const std::string& service, const std::string& account) override;
    bool write(const std::string& service, const std::string& account, const std::string& bytes) override;
    bool remove(const std::string& service, const std::string& account) override;

    void setAvailable(bool available); // false: every call fails, as with no Secret Service
    void setWritesFail(bool fail);     // writes fail, reads and removes still work
    std::map<std::pair<std::string, std::string>, std::string> entries() const;
    std::vector<std::string> calls() const; // "read anthropic", "write anthropic", "remove anthropic"

private:
    mutable std::mutex mutex_;
    bool available_ = true;
    bool writesFail_ = false;
    std::map<std::pair<std::string, std::string>, std::string> entries_;
    std::vector<std::string> calls_;
};

} // namespace platform
