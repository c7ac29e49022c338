/*
 * Remembers the last level and shape given to each window, for the test to inspect.
 */
#pragma once
#include "platform/WindowStack.h"

#include <map>

namespace platform {

class FakeWindowStack final : public WindowStack {
public:
    std::map<WindowId, int> levels;
    std::map<WindowId, std::vector<PixelRect>> inputs;
    std::map<WindowId, bool> clipped;
    bool composites = true;

    void setLevel(WindowId w, int level) override { levels[w] = level; }
    void setShape(WindowId w, const std::vector<PixelRect>& input, bool clip) override {
        inputs[w] = input;
        clipped[w] = clip;
    }
    bool compositing() const override { return composites; }
    // A window counts as ours once setLevel() has named it, even with level 0; setShape() alone
    // does not make it ours.
    bool isOwnWindow(WindowId w) const override { return levels.count(w) > 0; }
};

} // namespace platform
