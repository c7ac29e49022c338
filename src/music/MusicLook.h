#pragma once
// The arithmetic of the music views, apart from drawing: the bass the dance and the glow take,
// the sway, the rising note, the bar heights and the lyric line's fitting. Pure.
#include <string>
#include <vector>

namespace MusicLook {

// The mean of the two lowest of six levels; 0 for none, half the one for a single level.
double bass(const std::vector<double>& levels);
// The buddy's sway in degrees at `t` seconds: ±9° at 1.1 cycles a second.
double tilt(double t);

struct Note {
    double phase;   // 0 up to 1 over 1.6 s
    double dx;      // points to the right of the centre
    double dy;      // points up from the centre
    double opacity; // 1 - phase
};
Note vibeNote(double t, double size);

inline constexpr double barWidth = 2.6;
inline constexpr double barGap = 2.2;
// One bar's height: the level while playing, 0.15 otherwise, never under a bar's width.
double barHeight(double level, bool playing, double height);
double barsWidth(int count);

// The font size a line is drawn at in `width`: its own size when it fits, else smaller down to
// 75 %; `elide` says the line must still be cut at that size. `measure` gives a text's width at
// a size.
struct Fit {
    double size;
    bool elide;
};
template <class Measure> Fit fit(double size, double width, Measure measure) {
    const double natural = measure(size);
    if (natural <= width) return {size, false};
    const double shrunk = natural > 0 ? size * width / natural : size;
    if (shrunk >= size * 0.75) return {shrunk, false};
    return {size * 0.75, true};
}

} // namespace MusicLook
