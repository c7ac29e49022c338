/*
 * Translates keysyms into the flag and key-down events that Dictation's key logic takes.
 * holdKeysym settles which key is held to talk, and map compares each key with it.
 */
#include "dictation/HoldKey.h"

#include "dictation/Dictation.h"

#include <xkbcommon/xkbcommon.h>

namespace HoldKey {

namespace {
constexpr std::uint32_t escape = 0xff1b;
constexpr std::uint32_t controlR = 0xffe4;
} // namespace

std::uint32_t keysym(std::string_view name) {
    const std::string n(name);
    return n.empty() ? 0 : xkb_keysym_from_name(n.c_str(), XKB_KEYSYM_NO_FLAGS);
}

// A missing, empty or unknown name gives right Control, so the result is never 0.
std::uint32_t holdKeysym(const std::optional<std::string>& stored) {
    const std::uint32_t sym = stored ? keysym(*stored) : 0;
    return sym != 0 ? sym : controlR;
}

bool isModifier(std::uint32_t sym) {
    return (sym >= 0xffe1 && sym <= 0xffee) ||              // Shift, Control, Caps, Meta, Alt, Super, Hyper
           (sym >= 0xfe01 && sym <= 0xfe13) ||              // ISO level and group shifts and locks
           sym == 0xff7e || sym == 0xff7f || sym == 0xff14; // Mode_switch, Num_Lock, Scroll_Lock
}

std::optional<Event> map(std::uint32_t sym, bool press, std::uint32_t hold) {
    using dictation::Dictation;
    // Must precede the modifier test: right Control is itself a modifier and would otherwise be
    // reported as 0xffe4, not fnCode.
    if (sym == hold && sym != 0) return Event{Event::Kind::flags, Dictation::fnCode, press};
    if (isModifier(sym)) return Event{Event::Kind::flags, std::uint16_t(sym & 0xffff), press};
    // Releases matter only for the hold key and modifiers.
    if (!press) return std::nullopt;
    if (sym == escape) return Event{Event::Kind::keyDown, Dictation::escapeCode, false};
    return Event{Event::Kind::keyDown, otherKey, false};
}

} // namespace HoldKey
