#pragma once
// The three line rules of error detection, written by hand so that they take time linear in the
// line's length (the same searches as regular expressions backtrack badly on long lines).
// Lines hold code points and no line breaks. Internal to the copy decoder.
#include <string_view>

namespace ClipDecoder::errorlines {

// ^\S+:\d+:\d+: error            (path, line and column, then error)
bool isDiagnostic(std::u32string_view line);
// ^\s+at \S+.*\(.*:\d+(:\d+)?\)   (at function (file:line) or (file:line:column))
bool isIndentedFrame(std::u32string_view line);
// ^\s*File ".*", line \d+
bool isFileFrame(std::u32string_view line);

} // namespace ClipDecoder::errorlines
