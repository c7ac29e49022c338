/*
 * Records media commands only while a player is present, and reports that presence through `done`
 * before command() returns.
 */
#pragma once
#include "platform/MediaPlayers.h"

#include <vector>

namespace platform {

class FakeMediaPlayers final : public MediaPlayers {
public:
    bool hasPlayer = true;
    std::vector<MediaCommand> commands;
    void command(MediaCommand c, std::function<void(bool)> done) override {
        if (hasPlayer) commands.push_back(c);
        if (done) done(hasPlayer);
    }
};

} // namespace platform
