#pragma once
// How a published change of the hub should be shown: at once, with the shared spring, or with an
// easing curve. The hub sets the hint of a property before it announces the change, so a view
// animates exactly the changes that are meant to move.
#include <QMetaType>
#include <QObject>

struct AnimationHint {
    Q_GADGET
    Q_PROPERTY(int kind MEMBER kind)
    Q_PROPERTY(double duration MEMBER duration)
    Q_PROPERTY(double damping MEMBER damping)
    Q_PROPERTY(bool animated READ animated)

public:
    enum Kind { None, Spring, EaseInOut, EaseOut };
    Q_ENUM(Kind)

    int kind = None;
    double duration = 0; // a spring's response, or an easing curve's length, in seconds
    double damping = 0;  // a spring's damping fraction

    bool animated() const { return kind != None; }
    bool operator==(const AnimationHint&) const = default;

    static constexpr AnimationHint none() { return {}; }
    // The shared spring of phase, size, tab, alert and live-item changes.
    static constexpr AnimationHint spring(double response = 0.42, double damping = 0.84) {
        return {Spring, response, damping};
    }
    static constexpr AnimationHint easeInOut(double seconds) { return {EaseInOut, seconds, 0}; }
    static constexpr AnimationHint easeOut(double seconds) { return {EaseOut, seconds, 0}; }
};
Q_DECLARE_METATYPE(AnimationHint)
