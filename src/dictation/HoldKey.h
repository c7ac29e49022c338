#pragma once
// The desktop's raw key events as the controller reads them: the hold key (a user default that
// names an X key symbol, Right Ctrl unless set) is the controller's Fn, Escape its Escape, other
// modifiers are flag changes it ignores, and any other key pressed is a key press.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace HoldKey {

inline constexpr const char* defaultsKey = "tulo.dictation.holdKey";
inline constexpr const char* defaultName = "Control_R";
// Any key that is neither Escape nor the hold key.
inline constexpr std::uint16_t otherKey = 0xffff;

// The key symbol of a name ("Control_R"); 0 when there is none.
std::uint32_t keysym(std::string_view name);
// The hold key's symbol from the stored name; an unknown name falls back to Right Ctrl.
std::uint32_t holdKeysym(const std::optional<std::string>& stored);

bool isModifier(std::uint32_t keysym);

struct Event {
    enum class Kind { flags, keyDown } kind;
    std::uint16_t code;
    bool fn = false; // for flags: the hold key is down
    friend bool operator==(const Event&, const Event&) = default;
};

// A raw press or release of the key with this symbol; nothing for releases of ordinary keys.
std::optional<Event> map(std::uint32_t keysym, bool press, std::uint32_t holdKeysym);

} // namespace HoldKey
