#pragma once
// Where the app keeps things, and who it is.
#include <string>

namespace base {

namespace app {
inline constexpr const char* name = "Tulo";
inline constexpr const char* bundleId = "com.dorvent.tulo";
inline constexpr const char* version = "0.1.0";
inline constexpr const char* build = "1";
} // namespace app

namespace paths {
// $XDG_DATA_HOME/Tulo (default ~/.local/share/Tulo).
std::string dataDir();
// $XDG_CONFIG_HOME/tulo (default ~/.config/tulo).
std::string configDir();
// A private folder for temporary files: mode 0700, created on first use, under
// $XDG_RUNTIME_DIR when set, else the system's temporary folder. Empty when it cannot be made
// private (a folder of that name owned by someone else, say).
std::string privateTempDir();
// Creates an empty file of mode 0600 in privateTempDir() named "<stem>-XXXXXX<suffix>".
// Returns its path, or empty on failure.
std::string makeTempFile(const std::string& stem, const std::string& suffix);
} // namespace paths

} // namespace base
