/*
 * Turns a press of a grabbed key into a call of the handler stored under its id. `registerKey`
 * translates key code and modifier mask, asks `keys_` for the grab, and stores the handler only
 * when that returns 0, so an id in `handlers_` is one whose grab succeeded. A press comes in
 * through `onPressed`, waits in the scheduler and reaches `pressed`, which looks the id up afresh.
 */
#include "app/HotKeyCenter.h"

#include "base/Log.h"

#include <string>

namespace {
struct Named {
    int keyCode;
    std::uint32_t keysym;
};
// The virtual key codes of the ANSI layout the table uses and the X keysyms of those keys.
constexpr Named named[] = {
    {0, 'a'},  {1, 's'},  {2, 'd'},  {3, 'f'},  {4, 'h'},  {5, 'g'},     {6, 'z'},  {7, 'x'},
    {8, 'c'},  {9, 'v'},  {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'},    {15, 'r'}, {16, 'y'},
    {17, 't'}, {18, '1'}, {19, '2'}, {20, '3'}, {21, '4'}, {22, '6'},    {23, '5'}, {25, '9'},
    {26, '7'}, {28, '8'}, {29, '0'}, {31, 'o'}, {32, 'u'}, {34, 'i'},    {35, 'p'}, {37, 'l'},
    {38, 'j'}, {40, 'k'}, {45, 'n'}, {46, 'm'}, {49, ' '}, {53, 0xff1b},
};
} // namespace

HotKeyCenter::HotKeyCenter(platform::GlobalKeys& keys, base::Scheduler& scheduler)
    : keys_(keys), scheduler_(scheduler) {
    keys_.onPressed = [this](std::uint32_t id) {
        // Never inside the desktop's callback: the action runs on a later turn of the loop.
        scheduler_.after(0, [this, id, alive = std::weak_ptr<bool>(alive_)] {
            // The queued call can outlive this object. `alive_` goes away with it, so the expired
            // check has to come before `pressed` touches any member.
            if (!alive.expired()) pressed(id);
        });
    };
}

HotKeyCenter::~HotKeyCenter() {
    keys_.onPressed = nullptr;
}

std::optional<std::uint32_t> HotKeyCenter::keysym(std::uint32_t keyCode) {
    for (const Named& n : named)
        if (static_cast<std::uint32_t>(n.keyCode) == keyCode) return n.keysym;
    return std::nullopt;
}

std::uint32_t HotKeyCenter::modifiers(std::uint32_t mask) {
    std::uint32_t m = 0;
    // Bits other than these three are dropped: 2048 + 512 gives alt and shift.
    if ((mask & controlMask) != 0) m |= platform::GlobalKeys::control;
    if ((mask & optionMask) != 0) m |= platform::GlobalKeys::alt;
    if ((mask & shiftMask) != 0) m |= platform::GlobalKeys::shift;
    return m;
}

void HotKeyCenter::registerKey(std::uint32_t id, std::uint32_t keyCode, std::uint32_t mods,
                               std::function<void()> handler) {
    keys_.ungrab(id);
    handlers_.erase(id);
    const std::optional<std::uint32_t> sym = keysym(keyCode);
    // Code 49 grabs the keysym ' '; code 10 is not in the table, so `grab` is skipped and the
    // status is `badKeyStatus`.
    const int status = sym ? keys_.grab(id, {*sym, modifiers(mods)}) : badKeyStatus;
    if (status == 0) {
        handlers_[id] = std::move(handler);
        return;
    }
    base::log("could not register hotkey " + std::to_string(id) + " (status " + std::to_string(status) + ")");
}

void HotKeyCenter::unregister(std::uint32_t id) {
    keys_.ungrab(id);
    handlers_.erase(id);
}

bool HotKeyCenter::isRegistered(std::uint32_t id) const {
    return handlers_.count(id) != 0;
}

void HotKeyCenter::pressed(std::uint32_t id) {
    auto it = handlers_.find(id);
    // The id may have been unregistered between the press and this turn.
    if (it == handlers_.end()) return;
    // A copy: the handler may register the same id again.
    std::function<void()> run = it->second;
    run();
}
