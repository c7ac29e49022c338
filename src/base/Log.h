#pragma once
// The app's log: one line per event on stderr (which the journal keeps for desktop sessions),
// each starting "Tulo: ". Never pass secrets, pointer positions or clipboard contents here.
#include <string>
#include <string_view>

namespace base {

// Every line is passed through escaped() first, so outside text in it can neither start a line
// of its own nor reach the terminal as a control sequence.
void log(std::string_view line);

// `text` with each control character (C0, DEL, C1) and each byte that is not part of well-formed
// UTF-8 written as \xNN; everything else, percent signs and backslashes included, as it was.
// Nothing is decoded. Escaping twice gives the same as once.
std::string escaped(std::string_view text);

// Tests capture what is logged.
using LogSink = void (*)(std::string_view line);
void setLogSink(LogSink sink); // nullptr restores stderr

} // namespace base
