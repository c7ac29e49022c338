#pragma once
// Chord texts ("cmd+shift+t") as data: the key-name table with its standard key codes, the
// modifier words and their flags, and the stroke each chord becomes on this desktop for the kind
// of app in front. Pure: no I/O, any thread.
#include "platform/AppIdentity.h"
#include "platform/KeySender.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KeyChord {

// The 69 key names and their key codes, in their fixed order.
const std::vector<std::pair<std::string, int>>& codes();
std::optional<int> code(std::string_view name);

// Modifier flags a chord collects.
enum Flag : std::uint32_t {
    command = 0x100000,
    shift = 0x20000,
    option = 0x80000,
    control = 0x40000,
    function = 0x800000,
};

struct Chord {
    std::string key; // a name of codes()
    int code = 0;
    std::uint32_t flags = 0;
    friend bool operator==(const Chord&, const Chord&) = default;
};

// Lower-cased, split at "+", empty pieces dropped, spaces and tabs trimmed; the last piece is
// the key, earlier pieces add their modifier flag or are ignored. Nothing when the key is unknown.
std::optional<Chord> parse(std::string_view text);

// What the command modifier stands for, by kind of app (read from the identity data file).
struct CommandRule {
    std::uint8_t usual = platform::modControl;
    std::uint8_t terminal = platform::modControl | platform::modShift;
};

// The key symbol of a key name ("delete" is BackSpace, "enter" and "return" Return); 0 if unknown.
std::uint32_t keysym(std::string_view name);

// The stroke for this desktop: command → the rule's modifiers for the app kind, control →
// Control, option → Alt, shift → Shift; the function flag has no key here and is dropped.
platform::KeyStroke stroke(const Chord& chord, platform::AppKind kind, const CommandRule& rule = {});

} // namespace KeyChord
