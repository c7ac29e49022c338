#pragma once
// The user's keys and tokens, kept only in the desktop's keychain: one secret per account under
// the service "com.dorvent.tulo". Keychain calls can block (a locked keyring, a missing service),
// so each runs on a worker, one at a time and in call order, and the result arrives through a
// QFuture; continue with `.then(context, ...)` on the main thread, never wait there. A failed
// read is the same as an absent secret; nothing is ever logged, cached or written elsewhere.
#include <QFuture>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Keychain;
}

namespace Secrets {

inline constexpr const char* service = "com.dorvent.tulo";
// The accounts in use.
inline constexpr const char* anthropic = "anthropic";
inline constexpr const char* elevenlabs = "elevenlabs";
inline constexpr const char* crewToken = "crew-token";

// The secret's text; none when absent, unreadable, not UTF-8, or the keychain did not answer.
QFuture<std::optional<std::string>> get(const std::string& account);

// A non-empty value replaces the secret in one step (a failed write keeps the old one); an
// absent or empty value removes it. The future tells whether the keychain took the change;
// callers may ignore it, as a failure is otherwise quiet.
QFuture<bool> set(const std::string& account, const std::optional<std::string>& value);

// The keychain to use: the Secret Service unless main or a test installs another.
void useKeychain(std::shared_ptr<platform::Keychain> keychain);

} // namespace Secrets
