#pragma once
// MPRIS players on the session bus: the names under org.mpris.MediaPlayer2, their
// PlaybackStatus, then PlayPause, Next or Previous; every call asynchronous with a 1 s time-out.
#include "platform/MediaPlayers.h"

namespace platform {

class MprisMediaPlayers final : public MediaPlayers {
public:
    void command(MediaCommand command, std::function<void(bool)> done) override;
};

} // namespace platform
