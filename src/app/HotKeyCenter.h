#pragma once
// Global hot keys: registers keys under numeric ids and runs the registered action on the main
// thread, on a later turn of the loop than the press. Keys are named by their virtual key codes
// (the `KeyCode` table) and grabbed through `platform::GlobalKeys` as the keysym each stands for.
#include "base/Scheduler.h"
#include "platform/GlobalKeys.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace HotKeyID {
inline constexpr std::uint32_t toggle = 1;
inline constexpr std::uint32_t mute = 2;
inline constexpr std::uint32_t focus = 4;
inline constexpr std::uint32_t freeze = 5;
inline constexpr std::uint32_t capture = 6;
inline constexpr std::uint32_t recipes = 7;
inline constexpr std::uint32_t dictate = 8;
inline constexpr std::uint32_t escape = 9; // never registered: the recipe strip takes Esc itself
inline constexpr std::uint32_t ask = 10;
inline constexpr std::uint32_t explain = 11;
inline constexpr std::uint32_t clips = 12;
inline constexpr std::uint32_t recipe1 = 21; // recipe key n (0 to 3) is recipe1 + n
} // namespace HotKeyID

namespace KeyCode {
inline constexpr int space = 49;
inline constexpr int x = 7;
inline constexpr int f = 3;
inline constexpr int z = 6;
inline constexpr int c = 8;
inline constexpr int r = 15;
inline constexpr int j = 38;
inline constexpr int escape = 53;
inline constexpr int a = 0;
inline constexpr int e = 14;
inline constexpr int p = 35;
inline constexpr int q = 12;
inline constexpr std::array<int, 4> digits = {18, 19, 20, 21}; // the keys 1 to 4
} // namespace KeyCode

class HotKeyCenter {
public:
    static constexpr std::uint32_t controlMask = 4096;
    static constexpr std::uint32_t optionMask = 2048;
    static constexpr std::uint32_t shiftMask = 512;
    static constexpr std::uint32_t ctrlOpt = controlMask | optionMask;
    // What an unknown key code gives: the key cannot be named, so nothing is grabbed.
    static constexpr int badKeyStatus = -50;

    HotKeyCenter(platform::GlobalKeys& keys, base::Scheduler& scheduler);
    ~HotKeyCenter();

    // The same id again replaces the earlier key. A refusal logs one line and leaves the id with
    // no key and no handler.
    void registerKey(std::uint32_t id, std::uint32_t keyCode, std::uint32_t modifiers,
                     std::function<void()> handler);
    void unregister(std::uint32_t id);
    bool isRegistered(std::uint32_t id) const;

    // The keysym a virtual key code stands for, when the table knows it.
    static std::optional<std::uint32_t> keysym(std::uint32_t keyCode);
    static std::uint32_t modifiers(std::uint32_t mask);

private:
    platform::GlobalKeys& keys_;
    base::Scheduler& scheduler_;
    std::map<std::uint32_t, std::function<void()>> handlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    void pressed(std::uint32_t id);
};
