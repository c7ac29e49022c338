/*
 * Logs the theme id it is given and plays nothing itself.
 */
#include "platform/x11/LogSounds.h"

#include "base/Log.h"

#include <string>

namespace platform {

void LogSounds::playThemeSound(std::string_view themeId) {
    base::log("sound " + std::string(themeId));
}

} // namespace platform
