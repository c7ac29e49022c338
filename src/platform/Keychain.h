#pragma once
// The desktop's keychain: one secret per service and account. Every call blocks until the
// keychain answers or the backend's time-out passes, so callers run them off the main thread.
#include <optional>
#include <string>

namespace platform {

class Keychain {
public:
    virtual ~Keychain() = default;

    // The stored bytes; nullopt when there is no such secret or the keychain did not answer.
    virtual std::optional<std::string> read(const std::string& service, const std::string& account) = 0;
    // Stores `bytes`, replacing any secret of the same service and account in one step, so a
    // failed write leaves the old secret in place. Returns whether the keychain took it.
    virtual bool write(const std::string& service, const std::string& account, const std::string& bytes) = 0;
    // Removes the secret; true when none is left afterwards (also when there was none).
    virtual bool remove(const std::string& service, const std::string& account) = 0;
};

} // namespace platform
