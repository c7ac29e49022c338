#pragma once
// Short event sounds, asked for by the system-sound names the app uses ("Pop", "Glass", ...).
// A name is only ever looked up in one fixed table of the desktop's sound-theme ids; it never
// becomes part of a path or a command, so a name from outside can at worst play nothing.
#include <optional>
#include <string_view>

namespace platform {

// The sound-theme id for a system-sound name (exact, case-sensitive), or nothing.
std::optional<std::string_view> soundThemeId(std::string_view name);

class Sounds {
public:
    virtual ~Sounds() = default;
    // Plays the named sound when the table knows the name; otherwise nothing happens.
    void play(std::string_view name) {
        if (auto id = soundThemeId(name)) playThemeSound(*id);
    }

protected:
    // Only ever called with an id from the table.
    virtual void playThemeSound(std::string_view themeId) = 0;
};

} // namespace platform
