#pragma once
// The buddy's eyes as pure functions of the frame time, the pointer, the eye's place on screen,
// the idle time and the moods: where the pupil looks, which face shows, when the lid closes,
// and what one eye draws. Screen points have their origin at the bottom left, y upwards; the
// look and the drawing are in the eye's own box, y downwards.
#include "island/IslandRecords.h"

#include <optional>

namespace EyeModel {

struct Point {
    double x = 0;
    double y = 0;
};

struct Look {
    double width = 0;  // to the right
    double height = 0; // downwards
    bool operator==(const Look&) const = default;
};

// The eye's point on screen: beside the island's centre, at the vertical middle of the notch.
Point eyePoint(double centerX, double screenOffset, double screenTop, double cutHeight);

// The pupil reaches out gradually until the pointer is 260 points away: at most 2.6 sideways
// and 2.4 up or down.
Look look(Point eye, Point pointer);

// The hub's mood wins unless it is calm; then a user away for more than 150 seconds makes the
// eyes sleepy; otherwise the buddy's resting mood shows. `idleSeconds` is empty when unknown.
Mood mood(Mood hub, std::optional<double> idleSeconds, Mood resting);

// Both eyes close for 0.12 s every 4.7 s, the right one 0.04 s before the left.
bool blinking(double seconds, bool isRight);

// One eye's drawing, centred in its 16 x 16 box (coordinates relative to the box's centre).
struct Capsule {
    double cx = 0, cy = 0, width = 0, height = 0;
    double opacity = 1; // white
    bool operator==(const Capsule&) const = default;
};
struct Dot {
    double cx = 0, cy = 0, size = 0; // a black circle
    bool operator==(const Dot&) const = default;
};
struct Arc {
    double x = 0, y = 0, width = 0, height = 0; // the rectangle the happy arc spans
    double lineWidth = 0;
    bool operator==(const Arc&) const = default;
};
struct Zed {
    double x = 0, y = 0; // offset of the "z" from the box's centre
    double opacity = 0;
    double pointSize = 0;
    bool operator==(const Zed&) const = default;
};
struct Drawing {
    std::optional<Capsule> eye; // white
    std::optional<Capsule> lid; // tired only
    std::optional<Dot> pupil;
    std::optional<Arc> happy;
    std::optional<Zed> zed;
    bool operator==(const Drawing&) const = default;
};

Drawing drawing(Mood mood, bool blink, Look look, double t, bool isRight);

// The first time after `seconds` at which an eye showing `mood` draws differently while the
// pointer, the moods and the idle state stay as they are: the next opening or closing of its
// lid for the faces that blink, the next frame (`frameInterval` on) while the sleepy "z" rises,
// none for faces that stand still. An edge is reported a little late rather than early, so a
// frame drawn then is past it.
std::optional<double> nextChange(Mood mood, double seconds, bool isRight);

// The first time after `seconds` at which `mood` may turn sleepy with no input: when the user
// will have been away for more than `sleepAfter`. None while the hub's mood wins, when the idle
// time is unknown or the user is away already.
std::optional<double> fallsAsleepAt(Mood hub, std::optional<double> idleSeconds, double seconds);

constexpr double boxSize = 16;
constexpr double glowRadius = 3;
constexpr double glowOpacity = 0.55;
constexpr double frameInterval = 1.0 / 24;
constexpr double sleepAfter = 150;
// How far past an edge the next frame is asked for, so that timer rounding never draws it early.
constexpr double edgeMargin = 0.002;

} // namespace EyeModel
