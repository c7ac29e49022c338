/*
 * Builds the event list for one stroke from the held modifiers, the stroke's own modifiers and its
 * key, skipping modifiers that are 0 or repeated.
 */
#include "platform/x11/KeyPlan.h"

#include <algorithm>

namespace platform::keyplan {

std::vector<Event> plan(const std::vector<std::uint8_t>& held, const std::vector<std::uint8_t>& modifiers,
                        std::uint8_t key) {
    // For example, held {37}, modifiers {50} and key 38 give 37 up, 50 down, 38 down, 38 up, 50
    // up.
    std::vector<Event> out;
    std::vector<std::uint8_t> released;
    for (std::uint8_t k : held) {
        if (k == 0 || std::find(released.begin(), released.end(), k) != released.end()) continue;
        released.push_back(k);
        out.push_back({k, false});
    }
    std::vector<std::uint8_t> down;
    for (std::uint8_t m : modifiers) {
        // A modifier that is the key itself is left to the press below.
        if (m == 0 || m == key || std::find(down.begin(), down.end(), m) != down.end()) continue;
        down.push_back(m);
        out.push_back({m, true});
    }
    out.push_back({key, true});
    out.push_back({key, false});
    for (auto it = down.rbegin(); it != down.rend(); ++it)
        out.push_back({*it, false});
    return out;
}

} // namespace platform::keyplan
