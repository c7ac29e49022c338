#pragma once
// The order of synthetic key events for one stroke, as pure data: modifiers the user holds are
// let go first (the stroke carries exactly its own), then the stroke's modifiers go down, the key
// goes down and up, and the stroke's modifiers come up. Held keys are never pressed again
// afterwards, and lock keys are never touched (they are not in `held`).
#include <cstdint>
#include <vector>

namespace platform::keyplan {

struct Event {
    std::uint8_t keycode = 0;
    bool press = false;
    friend bool operator==(const Event&, const Event&) = default;
};

// `held`: keycodes of modifier keys down now (Control, Alt, Shift, Super, AltGr);
// `modifiers`: keycodes of the stroke's modifiers; `key`: the stroke's key.
std::vector<Event> plan(const std::vector<std::uint8_t>& held, const std::vector<std::uint8_t>& modifiers,
                        std::uint8_t key);

} // namespace platform::keyplan
