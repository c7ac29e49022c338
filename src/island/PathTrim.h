#pragma once
// The part of an outline between two fractions of its length, as the sweep draws it.
#include <QPainterPath>

namespace PathTrim {

// `from` and `to` are fractions (0 to 1) of the whole path's length, `from` <= `to`.
QPainterPath trimmed(const QPainterPath& path, double from, double to);

} // namespace PathTrim
