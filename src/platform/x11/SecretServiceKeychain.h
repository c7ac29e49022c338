#pragma once
// The Secret Service (gnome-keyring, KeePassXC, ...) through QtKeychain. Jobs run on a thread
// of their own with an event loop; a call waits at most `timeout` seconds for the answer, so a
// locked keyring or a missing service never hangs the caller. No file or plaintext fallback.
#include "platform/Keychain.h"

#include <memory>

class QObject;
class QThread;

namespace platform {

class SecretServiceKeychain final : public Keychain {
public:
    explicit SecretServiceKeychain(double timeoutSeconds = 5.0);
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    std::optional<std::string> read(const std::string& service, const std::string& account) override;
    bool write(const std::string& service, const std::string& account, const std::string& bytes) override;
    bool remove(const std::string& service, const std::string& account) override;

private:
    double timeout_;
    QThread* thread_;
    QObject* context_; // lives on thread_; jobs are started from it
};

} // namespace platform
