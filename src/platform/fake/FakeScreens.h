/*
 * Screens described by two public fields that the getters copy out. Editing them notifies nobody,
 * so a test sets both first and then calls change().
 */
#pragma once
#include "platform/Screens.h"

namespace platform {

class FakeScreens final : public Screens {
public:
    std::vector<ScreenDescription> list;
    std::optional<std::size_t> main;
    std::function<void()> changed;

    std::vector<ScreenDescription> screens() const override { return list; }
    std::optional<std::size_t> mainIndex() const override { return main; }
    void setChangedHandler(std::function<void()> handler) override { changed = std::move(handler); }
    // As the desktop would after a display change.
    void change() {
        if (changed) changed();
    }
};

} // namespace platform
