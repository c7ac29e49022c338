#pragma once
// Synthetic key presses into whatever app has the keyboard focus. A stroke names a key symbol
// and the modifiers it goes with; the backend finds the keys of the current layout, lets go of
// the modifiers the user holds, and presses exactly the stroke. Main thread only.
#include <cstdint>

namespace platform {

// The modifiers a stroke can carry (the X11 modifier mask values).
enum KeyModifier : std::uint8_t {
    modShift = 0x01,
    modControl = 0x04,
    modAlt = 0x08, // Mod1
};

struct KeyStroke {
    std::uint32_t keysym = 0;
    std::uint8_t modifiers = 0;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

class KeySender {
public:
    virtual ~KeySender() = default;
    // Whether strokes can be sent at all (on X11: the XTest extension answers).
    virtual bool available() const = 0;
    // Sends one press and release; a symbol no key of the layout carries sends nothing.
    virtual void send(const KeyStroke& stroke) = 0;
};

} // namespace platform
