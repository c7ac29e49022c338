/*
 * Works out gaze, mood, blinks and shapes from the arguments alone, keeping nothing between calls.
 * The result of `eyePoint` feeds `look`, and `drawing` turns a look, a mood and a blink flag into
 * shapes. `nextChange` and `fallsAsleepAt` tell when a new frame is due. `blinking` and
 * `nextChange` share the same phase arithmetic, so the two must change together.
 */
#include "island/EyeModel.h"

#include <algorithm>
#include <cmath>

namespace EyeModel {

namespace {
constexpr double reach = 260;
constexpr double blinkPeriod = 4.7;
constexpr double blinkLength = 0.12;
constexpr double rightLead = 0.04;
} // namespace

Point eyePoint(double centerX, double screenOffset, double screenTop, double cutHeight) {
    return {centerX + screenOffset, screenTop - cutHeight / 2};
}

Look look(Point eye, Point pointer) {
    const double dx = pointer.x - eye.x;
    const double dy = pointer.y - eye.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // A distance that is not finite gives a centred pupil instead of passing NaN on to the
    // drawing.
    if (!std::isfinite(d)) return {};
    double k;
    if (d >= 1) {
        // A pointer 130 points to the right gives k = 0.5 and a shift of 1.3; from 260 points on
        // it stays at 2.6.
        k = std::min(d / reach, 1.0);
    } else {
        // Holding the divisor at 1 avoids dividing by zero when the pointer is right on the eye.
        k = 1 / reach;
        d = 1;
    }
    // Screen y runs upwards, the eye's box downwards.
    return {2.6 * k * dx / d, -2.4 * k * dy / d};
}

Mood mood(Mood hub, std::optional<double> idleSeconds, Mood resting) {
    if (hub != Mood::calm) return hub;
    if (idleSeconds && *idleSeconds > sleepAfter) return Mood::sleepy;
    return resting == Mood::tired ? Mood::tired : Mood::calm;
}

bool blinking(double seconds, bool isRight) {
    double r = std::fmod(seconds + (isRight ? rightLead : 0.0), blinkPeriod);
    // fmod keeps the sign of its first argument, so a negative time is moved up into the period.
    if (r < 0) r += blinkPeriod;
    return r < blinkLength;
}

std::optional<double> nextChange(Mood mood, double seconds, bool isRight) {
    if (!std::isfinite(seconds)) return std::nullopt;
    switch (mood) {
    case Mood::calm:
    case Mood::tired: {
        double r = std::fmod(seconds + (isRight ? rightLead : 0.0), blinkPeriod);
        if (r < 0) r += blinkPeriod;
        // Inside a blink the next edge is its end, otherwise the next blink's start. The left eye
        // at second 1 gets 1 + 3.7 + 0.002 = 4.702.
        return seconds + (r < blinkLength ? blinkLength - r : blinkPeriod - r) + edgeMargin;
    }
    case Mood::sleepy:
        if (isRight) return seconds + frameInterval;
        return std::nullopt;
    case Mood::happy:
    case Mood::surprised:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> fallsAsleepAt(Mood hub, std::optional<double> idleSeconds, double seconds) {
    if (hub != Mood::calm || !idleSeconds || !std::isfinite(*idleSeconds) || *idleSeconds > sleepAfter)
        return std::nullopt;
    // After 100 idle seconds this is 50.002 s ahead; `mood` needs strictly more than 150, hence
    // the margin.
    return seconds + (sleepAfter - *idleSeconds) + edgeMargin;
}

Drawing drawing(Mood mood, bool blink, Look look, double t, bool isRight) {
    Drawing d;
    switch (mood) {
    case Mood::calm:
        d.eye = Capsule{0, 0, 9, blink ? 1.6 : 12};
        if (!blink) d.pupil = Dot{0.8 * look.width, look.height, 5};
        break;
    case Mood::happy:
        d.happy = Arc{-5, -3, 10, 6, 2.2};
        break;
    case Mood::surprised:
        d.eye = Capsule{0, 0, 12, 12};
        d.pupil = Dot{look.width, look.height, 4};
        break;
    case Mood::sleepy:
        d.eye = Capsule{0, 2, 9, 2, 0.85};
        if (isRight) {
            // p runs from 0 to 3 once a second, lifting the "z" from -5 to -8 while it fades out.
            double p = std::fmod(3 * t, 3.0);
            if (!std::isfinite(p)) p = 0;
            if (p < 0) p += 3;
            d.zed = Zed{9, -5 - p, 1 - p / 3, 7};
        }
        break;
    case Mood::tired: {
        // Top-aligned group moved 2 down: its top sits half the eye's height above the centre.
        const double eyeHeight = blink ? 1.6 : 6;
        // Open, top is -1; in a blink it is 1.2. The eye's centre stays at 2 both times, while the
        // lid's moves from -1.2 down to 1.
        const double top = -eyeHeight / 2 + 2;
        d.eye = Capsule{0, top + eyeHeight / 2, 9, eyeHeight};
        d.lid = Capsule{0, top - 1 + 0.8, 11, 1.6, 0.9};
        if (!blink) d.pupil = Dot{0.5 * look.width, top + 3 + 2, 4};
        break;
    }
    }
    return d;
}

} // namespace EyeModel
