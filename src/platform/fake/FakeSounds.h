/*
 * Plays nothing: each theme sound that reaches the backend hook is appended to a list for the
 * test.
 */
#pragma once
#include "platform/Sounds.h"

#include <string>
#include <vector>

namespace platform {

class FakeSounds final : public Sounds {
public:
    std::vector<std::string> played; // sound-theme ids, in order

protected:
    void playThemeSound(std::string_view themeId) override { played.emplace_back(themeId); }
};

} // namespace platform
