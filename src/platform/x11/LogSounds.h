#pragma once
// Until the sound-theme player lands: notes which sound would play, so nothing is silent in
// secret.
#include "platform/Sounds.h"

namespace platform {

class LogSounds final : public Sounds {
protected:
    void playThemeSound(std::string_view themeId) override;
};

} // namespace platform
