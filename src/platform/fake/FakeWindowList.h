/*
 * Returns a window list set by the test and counts how often it is read. The default is an empty
 * list, which differs from nullopt, where there is no list at all.
 */
#pragma once
#include "platform/WindowList.h"

namespace platform {

class FakeWindowList final : public WindowList {
public:
    std::optional<std::vector<WindowDescription>> windows = std::vector<WindowDescription>{};
    std::int64_t pid = 4242;
    mutable int reads = 0;

    std::optional<std::vector<WindowDescription>> onScreenWindows() const override {
        ++reads;
        return windows;
    }
    std::int64_t ownPid() const override { return pid; }
};

} // namespace platform
