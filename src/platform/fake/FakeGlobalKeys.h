#pragma once
// Grabs kept in a map; keys listed in `held` are refused as another client's; press() plays a
// key as the desktop would.
#include "platform/GlobalKeys.h"

#include <map>
#include <vector>

namespace platform {

class FakeGlobalKeys final : public GlobalKeys {
public:
    std::map<std::uint32_t, Key> grabbed;
    std::vector<Key> held;

    int grab(std::uint32_t id, Key key) override {
        grabbed.erase(id);
        for (const Key& k : held)
            if (k == key) return 10;
        grabbed[id] = key;
        return 0;
    }
    void ungrab(std::uint32_t id) override { grabbed.erase(id); }

    // Presses the key: reported when some id holds it.
    void press(Key key) {
        for (const auto& [id, k] : grabbed)
            if (k == key && onPressed) {
                onPressed(id);
                return;
            }
    }
};

} // namespace platform
