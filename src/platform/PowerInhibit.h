#pragma once
// Keeping the display from idle sleep and the screen saver away while a hold lives. A hold is
// released when it is destroyed, and by the system when the process ends.
#include <functional>
#include <memory>

namespace platform {

class PowerInhibit {
public:
    class Hold {
    public:
        virtual ~Hold() = default;
    };
    // Null when nothing on this desktop would hold.
    using Done = std::function<void(std::unique_ptr<Hold>)>;

    virtual ~PowerInhibit() = default;
    // Answered later, on the main thread.
    virtual void inhibit(Done done) = 0;
};

} // namespace platform
