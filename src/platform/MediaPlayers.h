#pragma once
// The desktop's media players (MPRIS on the session bus): one transport command goes to the
// player that is playing, else to the first one. Asynchronous; main thread only.
#include <functional>

namespace platform {

enum class MediaCommand { playPause, next, previous };

class MediaPlayers {
public:
    virtual ~MediaPlayers() = default;
    // `done(true)` once a player took the command; `done(false)` when there is none or it did
    // not answer within a second.
    virtual void command(MediaCommand command, std::function<void(bool)> done) = 0;
};

} // namespace platform
