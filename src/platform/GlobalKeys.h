#pragma once
// Keys that reach the app from any other app: one key with modifiers, grabbed under an id, and
// a press of it reported by that id. A key another client holds is refused; the refusal names
// the desktop's error code, and none of the key's variants stay grabbed.
#include <cstdint>
#include <functional>

namespace platform {

class GlobalKeys {
public:
    enum Modifier : std::uint32_t { control = 1, alt = 2, shift = 4 };
    // A key by its keysym (the X11 symbol, layout-independent) with a set of Modifier bits.
    struct Key {
        std::uint32_t keysym = 0;
        std::uint32_t modifiers = 0;
        bool operator==(const Key&) const = default;
    };

    virtual ~GlobalKeys() = default;
    // 0 when grabbed, else the desktop's error code (10 when another client holds the key).
    // The same id again first lets go of its earlier key.
    virtual int grab(std::uint32_t id, Key key) = 0;
    virtual void ungrab(std::uint32_t id) = 0;

    // Runs on the main thread for every press of a grabbed key, outside any X callback.
    std::function<void(std::uint32_t id)> onPressed;
};

} // namespace platform
