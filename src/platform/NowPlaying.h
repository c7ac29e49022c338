#pragma once
// What the desktop's media players are playing (MPRIS on the session bus, followed from its
// signals): the state of the one player to show, Spotify first, else the other player whose
// playback status changed last. Main thread only.
#include "platform/MediaPlayers.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct PlayerState {
    std::string app;          // the player's bus name
    std::string identity;     // the name the player gives itself
    std::string desktopEntry; // its desktop entry's id, when it names one
    std::string status;       // "Playing", "Paused" or "Stopped"
    std::string title;
    std::string artist; // every artist, joined with ", "
    std::string album;
    double length = 0; // seconds; 0 when unknown
    std::string artUrl;
    std::optional<std::string> lyrics; // the player's own untimed lyrics, when it offers them
    double position = 0;               // seconds, estimated for the moment of the answer
    bool operator==(const PlayerState&) const = default;
};

class NowPlaying {
public:
    virtual ~NowPlaying() = default;
    // The newest state, answered later on the main thread; none without a player.
    virtual void read(std::function<void(std::optional<PlayerState>)> done) = 0;
    // One transport command to that player, when it allows it; `done` once it answered.
    virtual void send(const std::string& app, MediaCommand command, std::function<void()> done) = 0;
    // Brings the player's window to the front; nothing when it is gone.
    virtual void raise(const std::string& app) = 0;
};

} // namespace platform
