#pragma once
// The app's log: one line per event on stderr (which the journal keeps for desktop sessions),
// each starting "Tulo: ". Never pass secrets, pointer positions or clipboard contents here.
#include <string_view>

namespace base {

void log(std::string_view line);

// Tests capture what is logged.
using LogSink = void (*)(std::string_view line);
void setLogSink(LogSink sink); // nullptr restores stderr

} // namespace base
