#pragma once
// Whether a password field has the keyboard, so typed dictation would land in a secret. Asked on
// the main thread; the answer comes once, on the main thread, and "no" when nothing can tell.
#include <functional>

namespace platform {

class SecureInput {
public:
    virtual ~SecureInput() = default;
    virtual void ask(std::function<void(bool)> done) = 0;
};

} // namespace platform
