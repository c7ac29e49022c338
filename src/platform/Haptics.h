#pragma once
// Haptic feedback on a trackpad. Linux desktops offer none, so the real backend does nothing;
// the logic still asks at the same moments, and tests check that it does.
namespace platform {

enum class Haptic {
    alignment,   // a small step: the live item shown, the hovered recipe tile
    levelChange, // the recipe strip opened by a hold
    generic,     // a key chord pressed for the user
};

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void perform(Haptic pattern) = 0;
};

// The backend of this desktop: unavailable, so silent.
class NoHaptics final : public Haptics {
public:
    void perform(Haptic) override {}
};

} // namespace platform
