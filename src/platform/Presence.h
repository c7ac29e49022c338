#pragma once
// Whether the user is at this machine: it goes to sleep and wakes, its screens blank and come
// back, another user's session takes the seat and gives it back. Each backend watches one of
// these; a change is reported on the main thread.
#include <functional>

namespace platform {

class Presence {
public:
    enum class Change { away, back };
    using Handler = std::function<void(Change)>;

    virtual ~Presence() = default;
    // Reports every change from now on to `handler`; a later call replaces it.
    virtual void watch(Handler handler) = 0;
};

} // namespace platform
